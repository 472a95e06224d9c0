#include "spin_lookups.hpp"

namespace tarvel::simulation {
namespace {

Name percentages_name{"Percentages"};
Name spin_wheel_name{"spin_wheel"};
Name get_dozen_name{"get_dozen"};

// ---- the watcher ---------------------------------------------------------------
//
// One dict watcher serves every call in progress (a search runs estimates,
// which run simulations). It is taken when the first call begins and given
// back when the last one ends, so nothing stays registered between calls.
// The interpreter's lock guards this state: the callback runs under it.

SpinLookups* active_calls = nullptr;
int watcher_id = -1;
int watcher_users = 0;

// Marks stale every cached answer the change may touch. It runs inside the
// dict operation: no Python code, no allocation, no failure.
int on_dict_event(PyDict_WatchEvent, PyObject* dict, PyObject* key, PyObject*) noexcept
{
    for (SpinLookups* call = active_calls; call != nullptr;) {
        SpinLookups* next = call->next_active();
        call->dict_changed(dict, key);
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
// is compared; anything else may compare equal and counts as a change.
bool may_be(PyObject* key, Name& name) noexcept
{
    PyObject* wanted = name.get();
    if (key == nullptr || key == wanted) return true;
    if (!PyUnicode_CheckExact(key)) return true;
    if (PyUnicode_CHECK_INTERNED(key)) return false;
    return PyUnicode_Compare(key, wanted) == 0;
}

}  // namespace

SpinLookups::SpinLookups() : namespace_(globals())
{
    link();
    if (!watching_) return;
    if (PyDict_Watch(watcher_id, namespace_) < 0) {
        PyErr_Clear();
        unlink();
    }
}

SpinLookups::~SpinLookups()
{
    if (!watching_) return;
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

void SpinLookups::unlink() noexcept
{
    for (SpinLookups** link = &active_calls; *link != nullptr; link = &(*link)->next_active_) {
        if (*link == this) {
            *link = next_active_;
            break;
        }
    }
    give_back_watcher();
    watching_ = false;
}

// A dict stays watched while any call in progress reads it.
void SpinLookups::unwatch(PyObject* dict) noexcept
{
    for (SpinLookups* call = active_calls; call != nullptr; call = call->next_active_) {
        if (call == this) continue;
        if (call->namespace_ == dict || call->percentages_dict_.get() == dict) return;
    }
    if (PyDict_Unwatch(watcher_id, dict) < 0) PyErr_Clear();
}

void SpinLookups::dict_changed(PyObject* dict, PyObject* key) noexcept
{
    if (dict == namespace_) {
        if (may_be(key, percentages_name)) percentages_fresh_ = false;
        if (may_be(key, get_dozen_name)) get_dozen_fresh_ = false;
    }
    if (dict == percentages_dict_.get() && may_be(key, spin_wheel_name)) spin_wheel_fresh_ = false;
}

void SpinLookups::watch_percentages_dict(PyObject* dict) noexcept
{
    if (PyDict_Watch(watcher_id, dict) < 0) {
        PyErr_Clear();
        return;
    }
    percentages_dict_ = Ref::borrow(dict);
}

void SpinLookups::unwatch_percentages_dict() noexcept
{
    if (!percentages_dict_) return;
    Ref dict = std::move(percentages_dict_);
    // Percentages may be the module itself, whose namespace stays watched.
    if (dict.get() != namespace_) unwatch(dict.get());
}

// ---- the look-ups ----------------------------------------------------------------

// name from the namespace, else the builtins; `cached` tells whether the
// answer may stand until the watcher marks it stale (an entry of the
// watched namespace).
Ref SpinLookups::look_up_global(Name& name, bool& cached)
{
    PyObject* found = PyDict_GetItemWithError(namespace_, name.get());  // borrowed
    if (found == nullptr && PyErr_Occurred()) common::throw_python_error();
    cached = watching_ && found != nullptr;
    return found != nullptr ? Ref::borrow(found) : common::global_in(namespace_, name);
}

// Percentages from the namespace (or the builtins, then uncached), and with
// it the dict that holds its spin_wheel when it is an exact module.
void SpinLookups::resolve_percentages()
{
    // A stale answer is released here, outside the watcher.
    percentages_ = look_up_global(percentages_name, percentages_fresh_);
    spin_wheel_fresh_ = false;

    PyObject* attributes = nullptr;
    if (percentages_fresh_ && PyModule_CheckExact(percentages_.get())) attributes = PyModule_GetDict(percentages_.get());
    if (attributes != percentages_dict_.get()) {
        unwatch_percentages_dict();
        if (attributes != nullptr) watch_percentages_dict(attributes);
    }
}

PyObject* SpinLookups::spin_wheel()
{
    if (!percentages_fresh_) resolve_percentages();
    PyObject* host = percentages_.get();
    // A module whose __class__ was assigned finds its attributes elsewhere:
    // the type is looked at at every spin.
    const bool in_watched_dict = percentages_dict_ && PyModule_CheckExact(host);
    if (in_watched_dict && spin_wheel_fresh_) return spin_wheel_.get();

    spin_wheel_fresh_ = false;
    spin_wheel_ = Ref();
    if (in_watched_dict) {
        // A plain module keeps its attributes in its namespace, and the module
        // type (like object) has no attribute of such a name that could take
        // precedence, so reading the namespace is what attribute access does.
        PyObject* found = PyDict_GetItemWithError(percentages_dict_.get(), spin_wheel_name.get());  // borrowed
        if (found == nullptr && PyErr_Occurred()) common::throw_python_error();
        if (found != nullptr) {
            spin_wheel_ = Ref::borrow(found);
            spin_wheel_fresh_ = true;
            return spin_wheel_.get();
        }
    }
    // The whole way: a module's __getattr__, any other object, the error.
    spin_wheel_ = common::get_attribute(host, spin_wheel_name);
    return spin_wheel_.get();
}

PyObject* SpinLookups::get_dozen()
{
    if (get_dozen_fresh_) return get_dozen_.get();
    get_dozen_ = look_up_global(get_dozen_name, get_dozen_fresh_);
    return get_dozen_.get();
}

}  // namespace tarvel::simulation
