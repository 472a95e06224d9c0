// The three look-ups of every simulated spin, cached while nothing they
// read has changed.
//
//     result = Percentages.spin_wheel()     # Percentages: the module's namespace
//     dozen = get_dozen(result)             # get_dozen: the module's namespace
//
// Each look-up keeps its meaning and its place in the spin: a replacement of
// Tarvel.Percentages, of Percentages.spin_wheel or of Tarvel.get_dozen, made
// at any moment (from inside spin_wheel too), is seen at the next look-up of
// that name. A cached answer stands for a dict entry: the module's namespace
// and, when Percentages is an exact module, its __dict__. Both dicts are
// watched (PyDict_Watch) for the length of one call; a change of a watched
// entry marks the answer stale, and the next look-up resolves it afresh.
// Whatever lies outside that chain (a Percentages that is no exact module, a
// name served by the builtins or by a module's __getattr__) is looked up the
// whole way at every spin, and so is everything when no dict watcher is free.
#pragma once

#include <Python.h>

#include "tarvel.hpp"

namespace tarvel::simulation {

class SpinLookups {
public:
    SpinLookups();
    ~SpinLookups();
    SpinLookups(const SpinLookups&) = delete;
    SpinLookups& operator=(const SpinLookups&) = delete;

    // Percentages.spin_wheel, as the attribute look-up finds it now
    // (borrowed: valid until the next look-up).
    PyObject* spin_wheel();
    // get_dozen, as the module's namespace holds it now (borrowed: valid
    // until the next look-up).
    PyObject* get_dozen();

    // For the watcher: a watched dict changed at `key` (NULL: any key).
    void dict_changed(PyObject* dict, PyObject* key) noexcept;
    SpinLookups* next_active() const noexcept { return next_active_; }

private:
    void link() noexcept;
    void unlink() noexcept;
    void unwatch(PyObject* dict) noexcept;
    Ref look_up_global(Name& name, bool& cached);
    void resolve_percentages();
    void watch_percentages_dict(PyObject* dict) noexcept;
    void unwatch_percentages_dict() noexcept;

    PyObject* namespace_;            // borrowed: the module's, kept for the process
    bool watching_ = false;          // holds the watcher and watches the namespace

    // Percentages and its spin_wheel, valid while percentages_fresh_.
    Ref percentages_;
    Ref percentages_dict_;           // watched, held so that it stays alive while watched
    Ref spin_wheel_;                 // empty: look it up the whole way
    bool percentages_fresh_ = false;
    bool spin_wheel_fresh_ = false;

    // get_dozen, valid while get_dozen_fresh_.
    Ref get_dozen_;
    bool get_dozen_fresh_ = false;

    SpinLookups* next_active_ = nullptr;  // the calls in progress, for the watcher
};

}  // namespace tarvel::simulation
