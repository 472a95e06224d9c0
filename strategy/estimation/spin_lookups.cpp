#include "strategy/estimation/spin_lookups.hpp"

#include <utility>

#include "common/module_state.hpp"
#include "strategy/amounts/amount.hpp"
#include "strategy/names.hpp"

namespace tarvel::estimation {
namespace {

// ---- the watcher ---------------------------------------------------------------
//
// One dict watcher serves every call in progress (a search runs estimates,
// which run simulations). It is taken when the first call begins and given
// back when the last one ends, so nothing stays registered between calls.
// The interpreter's lock guards this state: the callback runs under it.

SpinLookups* active_calls = nullptr;
int watcher_id = -1;
int watcher_users = 0;

void builtins_changed(PyDict_WatchEvent event, PyObject* dict, PyObject* key) noexcept;

// Marks stale every cached answer the event may touch. It runs inside the
// dict operation: no Python code, no allocation, no failure.
int on_dict_event(PyDict_WatchEvent event, PyObject* dict, PyObject* key, PyObject*) noexcept
{
    builtins_changed(event, dict, key);
    for (SpinLookups* call = active_calls; call != nullptr;) {
        SpinLookups* next = call->next_active();
        call->dict_changed(event, dict, key);
        call = next;
    }
    return 0;
}

bool take_watcher() noexcept
{
    if (watcher_users == 0) {
        watcher_id = PyDict_AddWatcher(on_dict_event);
        if (watcher_id < 0) {  // all taken: the look-ups go the whole way
            PyErr_Clear();
            return false;
        }
    }
    ++watcher_users;
    return true;
}

void give_back_watcher() noexcept
{
    if (--watcher_users > 0) return;
    if (PyDict_ClearWatcher(watcher_id) < 0) PyErr_Clear();
    watcher_id = -1;
}

// Whether `key` may be `name`: an answer is kept only for a key that cannot
// be equal to it. Interned strs are equal only when identical; any other str
// is compared; anything else may compare equal and counts as a change. The
// names are made when the module executes, before any of its functions
// exists, so this only compares.
bool may_be(PyObject* key, const Name& name) noexcept
{
    PyObject* wanted = name.made();
    if (key == nullptr || key == wanted) return true;
    if (!PyUnicode_CheckExact(key)) return true;
    if (PyUnicode_CHECK_INTERNED(key)) return false;
    return PyUnicode_Compare(key, wanted) == 0;
}

// Whether every key of `dict` is an exact str, whose comparisons run no code.
bool only_exact_str_keys(PyObject* dict) noexcept
{
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    while (PyDict_Next(dict, &position, &key, nullptr)) {
        if (!PyUnicode_CheckExact(key)) return false;
    }
    return true;
}

// ---- the builtins -----------------------------------------------------------------
//
// Watched while any BuiltinsWatch is alive, with the module's namespace: a
// key there named round shadows the builtins' one, as it does for a plain
// function. The answer only ever turns from "own" to "look it up" during a
// call: a replacement that restores the interpreter's round is then found by
// the look-ups.

struct WatchedBuiltins {
    int watches = 0;            // BuiltinsWatch objects that took the watcher
    // Borrowed, both kept for the process; NULL when watches is 0.
    PyObject* dict = nullptr;              // the module's builtins
    PyObject* module_namespace = nullptr;  // the module's namespace
};
WatchedBuiltins builtins_state;

// Whether a watched dict's `event` may change what round finds.
bool may_touch_round(PyDict_WatchEvent event, PyObject* key) noexcept
{
    // A key that is no exact str may compare by running code, at every look-up
    // of round; cleared or copied-in entries may be anything.
    const bool keys_to_check
        = event == PyDict_EVENT_CLONED || (event == PyDict_EVENT_ADDED && !PyUnicode_CheckExact(key));
    return keys_to_check || may_be(key, common::names::round);
}

void builtins_changed(PyDict_WatchEvent event, PyObject* dict, PyObject* key) noexcept
{
    // Both NULL while no call watches the builtins.
    if (dict != builtins_state.dict && dict != builtins_state.module_namespace) return;
    if (may_touch_round(event, key)) amount::round_known_own = false;
}

// Whether plain code finds the interpreter's own round: none in the module's
// namespace, the interpreter's in the builtins, and both dicts' keys exact
// strs, so that no look-up of round may run code.
bool finds_own_round(PyObject* module_namespace, PyObject* builtins) noexcept
{
    if (!only_exact_str_keys(module_namespace)) return false;
    if (PyDict_GetItemWithError(module_namespace, common::names::round.get()) != nullptr) return false;
    if (!only_exact_str_keys(builtins)) return false;
    // With exact-str keys the look-up runs no code and cannot fail.
    return common::is_interpreter_builtin(PyDict_GetItemWithError(builtins, common::names::round.get()),
                                          common::names::round);
}

// Ends the watch of `dict` unless a call in progress other than `reader`
// (NULL: the builtins' watch) still reads it.
void unwatch_unless_read(PyObject* dict, const SpinLookups* reader) noexcept;

}  // namespace

BuiltinsWatch::BuiltinsWatch() noexcept
{
    if (builtins_state.watches > 0) {
        ++builtins_state.watches;
        counted_ = true;
        return;
    }
    PyObject* dict = nullptr;
    try {
        dict = common::builtins_namespace();
    } catch (const common::PythonError&) {
        PyErr_Clear();
        return;
    }
    // Set when the module executed, before any of its functions existed.
    PyObject* module_namespace = common::module_state.globals;
    if (module_namespace == nullptr) return;
    if (!take_watcher()) return;
    if (PyDict_Watch(watcher_id, dict) < 0) {
        PyErr_Clear();
        give_back_watcher();
        return;
    }
    if (PyDict_Watch(watcher_id, module_namespace) < 0) {
        PyErr_Clear();
        unwatch_unless_read(dict, nullptr);
        give_back_watcher();
        return;
    }
    builtins_state.dict = dict;
    builtins_state.module_namespace = module_namespace;
    builtins_state.watches = 1;
    counted_ = true;
    amount::round_known_own = finds_own_round(module_namespace, dict);
}

BuiltinsWatch::~BuiltinsWatch()
{
    if (!counted_) return;
    common::park_unless_thread_holds_interpreter();
    if (--builtins_state.watches > 0) return;
    Ref pending = Ref::steal(PyErr_GetRaisedException());
    amount::round_known_own = false;
    PyObject* dict = std::exchange(builtins_state.dict, nullptr);
    PyObject* module_namespace = std::exchange(builtins_state.module_namespace, nullptr);
    unwatch_unless_read(dict, nullptr);
    unwatch_unless_read(module_namespace, nullptr);
    give_back_watcher();
    PyErr_SetRaisedException(pending.release());
}

SpinLookups::SpinLookups() : namespace_(globals())
{
    link();
    if (!watching_) return;
    if (PyDict_Watch(watcher_id, namespace_) < 0) {
        PyErr_Clear();
        unlink();
        return;
    }
    // A call in progress (an estimate running its simulations) reads the
    // same namespace, the module's one, and has kept up with its keys
    // through the watcher: what it knows holds here too, which spares a look
    // at every key per run.
    if (SpinLookups* call = next_active_; call != nullptr) {
        cacheable(namespace_, call->namespace_keys_);
        namespace_keys_ = call->namespace_keys_;
    }
}

SpinLookups::~SpinLookups()
{
    if (!watching_) return;
    common::park_unless_thread_holds_interpreter();
    // Ending by an error must leave that error as it is.
    Ref pending = Ref::steal(PyErr_GetRaisedException());
    unwatch_percentages_dict();
    unwatch(namespace_);
    unlink();
    PyErr_SetRaisedException(pending.release());
}

void SpinLookups::link() noexcept
{
    watching_ = take_watcher();
    if (!watching_) return;
    next_active_ = active_calls;
    active_calls = this;
}

// Called only while linked. Calls end in the order they began, except
// calls of two threads, which may end in any order.
void SpinLookups::unlink() noexcept
{
    SpinLookups** link = &active_calls;
    while (*link != this) link = &(*link)->next_active_;
    *link = next_active_;
    give_back_watcher();
    watching_ = false;
}

namespace {

void unwatch_unless_read(PyObject* dict, const SpinLookups* reader) noexcept
{
    if (builtins_state.dict == dict || builtins_state.module_namespace == dict) return;
    for (const SpinLookups* call = active_calls; call != nullptr; call = call->next_active()) {
        if (call != reader && call->reads(dict)) return;
    }
    if (PyDict_Unwatch(watcher_id, dict) < 0) PyErr_Clear();
}

}  // namespace

// A dict stays watched while any call in progress reads it.
void SpinLookups::unwatch(PyObject* dict) noexcept { unwatch_unless_read(dict, this); }

void SpinLookups::dict_changed(PyDict_WatchEvent event, PyObject* dict, PyObject* key) noexcept
{
    if (event == PyDict_EVENT_DEALLOCATED) {
        // Only Percentages' __dict__ can go during a call: the namespace
        // lives as long as the process. Nothing of it may be touched again.
        if (dict == percentages_dict_) {
            percentages_dict_ = nullptr;
            spin_wheel_fresh_ = false;
        }
        return;
    }
    // An added key that is no exact str, or keys copied in from another dict.
    const bool keys_to_check = event == PyDict_EVENT_CLONED || (event == PyDict_EVENT_ADDED && !PyUnicode_CheckExact(key));
    if (dict == namespace_) {
        if (keys_to_check) namespace_keys_.checked = false;
        if (may_be(key, names::Percentages)) percentages_fresh_ = false;
        if (may_be(key, names::get_dozen)) get_dozen_fresh_ = false;
    }
    if (dict == percentages_dict_) {
        if (keys_to_check) percentages_keys_.checked = false;
        if (may_be(key, names::spin_wheel)) spin_wheel_fresh_ = false;
    }
}

// Whether answers from a watched `dict` may be cached: its keys are all exact
// strs, looked at again after an insertion that may have changed that.
bool SpinLookups::cacheable(PyObject* dict, WatchedKeys& keys) noexcept
{
    if (!keys.checked) {
        keys.exact = only_exact_str_keys(dict);
        keys.checked = true;
    }
    return keys.exact;
}

// Percentages' __dict__ is watched while Percentages is a cached exact module.
void SpinLookups::follow_percentages(PyObject* percentages) noexcept
{
    PyObject* attributes = percentages != nullptr && PyModule_CheckExact(percentages) ? PyModule_GetDict(percentages)
                                                                                      : nullptr;
    if (attributes == percentages_dict_) return;
    unwatch_percentages_dict();
    if (attributes == nullptr) return;
    if (PyDict_Watch(watcher_id, attributes) < 0) {
        PyErr_Clear();
        return;
    }
    percentages_dict_ = attributes;
    percentages_keys_ = WatchedKeys{};
}

void SpinLookups::unwatch_percentages_dict() noexcept
{
    PyObject* dict = percentages_dict_;
    if (dict == nullptr) return;
    percentages_dict_ = nullptr;
    spin_wheel_fresh_ = false;
    // Percentages may be the module itself, whose namespace stays watched.
    if (dict != namespace_) unwatch(dict);
}

// ---- the look-ups ----------------------------------------------------------------

// name from the namespace, else the builtins, as a new reference. When it is
// an entry of the watched namespace with exact-str keys, the entry is also
// kept borrowed in `cached`, fresh until the watcher says otherwise.
Ref SpinLookups::look_up_global(Name& name, PyObject*& cached, bool& fresh)
{
    fresh = false;
    if (watching_ && cacheable(namespace_, namespace_keys_)) {
        // Exact-str keys: the look-up runs no code.
        PyObject* found = PyDict_GetItemWithError(namespace_, name.get());  // borrowed
        if (found != nullptr) {
            cached = found;
            fresh = true;
            return Ref::borrow(found);
        }
        if (PyErr_Occurred()) common::throw_python_error();
    }
    // The whole way: the namespace (whose keys may compare by running code),
    // then the builtins.
    return common::global_in(namespace_, name);
}

Ref SpinLookups::spin_wheel_looked_up()
{
    // Percentages is held for the attribute look-up, as the interpreted code
    // holds it, whenever that look-up may run code; its release, at the
    // return, comes before the call. A cached Percentages in its watched
    // dict is read without running code while the namespace's entry holds
    // it: holding it too would change nothing.
    Ref held;
    PyObject* host = percentages_;
    if (!percentages_fresh_) {
        held = look_up_global(names::Percentages, percentages_, percentages_fresh_);
        spin_wheel_fresh_ = false;
        follow_percentages(percentages_fresh_ ? held.get() : nullptr);
        host = held.get();
    }
    // A module whose __class__ was assigned finds its attributes elsewhere:
    // the type is looked at at every spin.
    const bool in_watched_dict = percentages_dict_ != nullptr && PyModule_CheckExact(host)
                                 && cacheable(percentages_dict_, percentages_keys_);
    // A fresh spin_wheel_ of an exact module is answered by spin_wheel()
    // before this is called, so the entry is read again here.
    spin_wheel_fresh_ = false;
    if (in_watched_dict) {
        // A plain module keeps its attributes in its namespace, and the module
        // type (like object) has no attribute of such a name that could take
        // precedence, so reading the namespace is what attribute access does.
        PyObject* found = PyDict_GetItemWithError(percentages_dict_, names::spin_wheel.get());  // borrowed
        if (found != nullptr) {
            spin_wheel_ = found;
            spin_wheel_fresh_ = true;
            return Ref::borrow(found);
        }
        if (PyErr_Occurred()) common::throw_python_error();
    }
    // The whole way: a module's __getattr__, any other object, the error.
    if (!held) held = Ref::borrow(host);
    return common::get_attribute(held, names::spin_wheel);
}

PyObject* SpinLookups::get_dozen_looked_up(Ref& held)
{
    held = look_up_global(names::get_dozen, get_dozen_, get_dozen_fresh_);
    return held.get();
}

}  // namespace tarvel::estimation
