// The three look-ups of every simulated spin, answered without a dict
// look-up while nothing they read has changed.
//
//     result = Percentages.spin_wheel()     # Percentages: the module's namespace
//     dozen = get_dozen(result)             # get_dozen: the module's namespace
//
// Each look-up keeps its meaning and its place in the spin: a replacement of
// Tarvel.Percentages, of Percentages.spin_wheel or of Tarvel.get_dozen, made
// at any moment (from inside spin_wheel, or by a finalizer), is seen at the
// next look-up of that name.
//
// The caller holds what it looked up exactly as long as the interpreted code
// would: Percentages for the attribute look-up, spin_wheel and get_dozen for
// their calls (where nothing can run between the look-up and the use, a
// borrowed answer does the same). Between spins nothing is held:
// a cached answer is a borrowed pointer to the value of a dict entry, and it
// stands only while the dict watcher has not reported a change of that entry
// (the watcher runs before an entry changes, and when a watched dict is
// deallocated). So an old value goes exactly when the interpreted code lets it
// go, and whatever its release runs is followed by a fresh look-up.
//
// The watched dicts are the module's namespace and, when Percentages is an
// exact module, its __dict__, for the length of one call (an estimate holds
// the namespace's watch for all its runs). As CPython's own
// global caches, only a dict whose keys are all exact strs is cached: any
// other key may compare by running code, at every look-up. Whatever lies
// outside that chain (a Percentages that is no exact module, a name served by
// the builtins or by a module's __getattr__) is looked up the whole way at
// every spin, and so is everything when no dict watcher is free.
#pragma once

#include <Python.h>

#include "strategy/tarvel.hpp"

namespace tarvel::estimation {

// The module's builtins and its namespace, watched for the length of one
// call (the outermost of nested ones) by the spin look-ups' watcher, so that
// a fast path may tell without a look-up whether round is still the
// interpreter's own: the answer is taken when the first watch begins (both
// dicts' keys all exact strs, no round in the namespace and the
// interpreter's in the builtins) and is dropped, for the rest of the call,
// by any change that may touch either entry.
class BuiltinsWatch {
public:
    BuiltinsWatch() noexcept;
    ~BuiltinsWatch();
    BuiltinsWatch(const BuiltinsWatch&) = delete;
    BuiltinsWatch& operator=(const BuiltinsWatch&) = delete;

private:
    bool counted_ = false;
};

class SpinLookups {
public:
    SpinLookups();
    ~SpinLookups();
    SpinLookups(const SpinLookups&) = delete;
    SpinLookups& operator=(const SpinLookups&) = delete;

    // Percentages.spin_wheel, as the attribute look-up finds it now: held
    // by the caller for its call.
    Ref spin_wheel()
    {
        // The cached answer, as the whole look-up would give it (spin_wheel_fresh_
        // stands only for an entry of Percentages' watched dict with exact-str keys).
        if (percentages_fresh_ && spin_wheel_fresh_ && PyModule_CheckExact(percentages_)) {
            return Ref::borrow(spin_wheel_);
        }
        return spin_wheel_looked_up();
    }
    // get_dozen, as the module's namespace (or the builtins) holds it now.
    // A cached answer is borrowed, valid until Python code runs (`held`
    // stays empty); any other is a new reference, put in `held`.
    PyObject* get_dozen(Ref& held)
    {
        if (get_dozen_fresh_) return get_dozen_;
        return get_dozen_looked_up(held);
    }

    // For the watcher: a watched dict is about to change at `key` (NULL: any
    // key), or is being deallocated.
    void dict_changed(PyDict_WatchEvent event, PyObject* dict, PyObject* key) noexcept;
    SpinLookups* next_active() const noexcept { return next_active_; }
    bool reads(PyObject* dict) const noexcept { return namespace_ == dict || percentages_dict_ == dict; }

private:
    // A watched dict whose answers may be cached while its keys are all exact strs.
    struct WatchedKeys {
        bool checked = false;  // the keys were looked at since the last insertion that may have changed that
        bool exact = false;
    };

    Ref spin_wheel_looked_up();
    PyObject* get_dozen_looked_up(Ref& held);
    void link() noexcept;
    void unlink() noexcept;
    void unwatch(PyObject* dict) noexcept;
    bool cacheable(PyObject* dict, WatchedKeys& keys) noexcept;
    Ref look_up_global(Name& name, PyObject*& cached, bool& fresh);
    void follow_percentages(PyObject* percentages) noexcept;
    void unwatch_percentages_dict() noexcept;

    PyObject* namespace_;            // borrowed: the module's, kept for the process
    bool watching_ = false;          // holds the watcher and watches the namespace
    WatchedKeys namespace_keys_;

    // Borrowed answers, each valid while its flag stays set.
    PyObject* percentages_ = nullptr;       // the namespace's entry
    bool percentages_fresh_ = false;
    PyObject* percentages_dict_ = nullptr;  // its __dict__, watched; forgotten when deallocated
    WatchedKeys percentages_keys_;
    PyObject* spin_wheel_ = nullptr;        // that dict's entry
    bool spin_wheel_fresh_ = false;
    PyObject* get_dozen_ = nullptr;         // the namespace's entry
    bool get_dozen_fresh_ = false;

    SpinLookups* next_active_ = nullptr;  // the calls in progress, for the watcher
};

}  // namespace tarvel::estimation
