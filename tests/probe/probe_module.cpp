// Test-only module: exposes the strategy's amount arithmetic so that the
// property tests can hold it against the interpreter's own, and an interrupt
// timer on a native thread.

#include <Python.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "common/entry_point.hpp"
#include "common/error.hpp"
#include "strategy/amounts/amount.hpp"

namespace {

using common::Handle;
using common::Ref;

// The probe's functions have the modules' one boundary, so that what the
// tests learn of it through them holds for the modules' own functions.
constexpr common::EntryPoint round2_entry{"_tarvel_probe.round2", {"x"}};

PyObject* probe_round2(PyObject*, PyObject* argument)
{
    return round2_entry.call(argument, [](Handle x) { return tarvel::amount::round2(x); });
}

// Many floats at once (a list), to keep the interpreter out of the timing
// of a million-value comparison.
constexpr common::EntryPoint round2_floats_entry{"_tarvel_probe.round2_floats", {"values"}};

PyObject* probe_round2_floats(PyObject*, PyObject* argument)
{
    return round2_floats_entry.call(argument, [](Handle values) {
        const Py_ssize_t n = PySequence_Size(values.get());
        common::check_status(static_cast<int>(n < 0 ? -1 : 0));
        common::Ref out = common::check(PyList_New(n));
        for (Py_ssize_t i = 0; i < n; ++i) {
            common::Ref item = common::check(PySequence_GetItem(values.get(), i));
            const double x = PyFloat_AsDouble(item.get());
            if (x == -1.0 && PyErr_Occurred()) common::throw_python_error();
            common::Ref rounded = common::check(PyFloat_FromDouble(tarvel::amount::round2_double(x)));
            PyList_SET_ITEM(out.get(), i, rounded.release());
        }
        return out;
    });
}

// A C++ exception other than PythonError out of a function's body:
// native_throw("bad_alloc") throws std::bad_alloc, anything else an int.
// The boundary turns them into MemoryError and SystemError.
constexpr common::EntryPoint native_throw_entry{"_tarvel_probe.native_throw", {"kind"}};

PyObject* probe_native_throw(PyObject*, PyObject* argument)
{
    return native_throw_entry.call(argument, [](Handle kind) -> Ref {
        const int is_bad_alloc = PyUnicode_CompareWithASCIIString(kind.get(), "bad_alloc") == 0;
        if (is_bad_alloc) throw std::bad_alloc();
        throw 42;
    });
}

// ---- the interrupt timer ------------------------------------------------------
// A computation that never enters the interpreter holds its lock throughout,
// so no Python thread can run to interrupt it; a native thread can, since
// PyErr_SetInterruptEx needs no thread state. interrupt_after(seconds) starts
// one that waits that long and then interrupts the main thread as Ctrl-C
// does, unless the timer is cancelled first. The thread is joined when the
// timer is cancelled: at the end of its with block, when the timer object
// goes, and, for a timer that outlives the module, when the module is
// freed. No thread is left to interrupt an interpreter that is
// being torn down. (Tripped from another thread, the interrupt is seen by
// PyErr_CheckSignals, as a long computation calls it; on POSIX the
// interpreter's own loop may not see it before its next check.)

class Alarm {
public:
    explicit Alarm(double seconds) : thread_([this, seconds] { wait_then_interrupt(seconds); }) {}
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;
    ~Alarm() { stop(); }

    // Cancels the interrupt if it has not been sent, and joins the thread,
    // which never waits for the interpreter: the caller may hold its lock.
    void stop() noexcept
    {
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    bool fired()
    {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    void wait_then_interrupt(double seconds)
    {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return cancelled_; })) return;
        fired_ = true;
        PyErr_SetInterruptEx(SIGINT);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool cancelled_ = false;
    bool fired_ = false;
    std::thread thread_;  // last: starts once the members it uses are made
};

// Every alarm not yet gone, for the module's free. Touched only with the
// interpreter's lock held; weak, so that nothing is owned at process exit.
std::vector<std::weak_ptr<Alarm>>& live_alarms()
{
    static std::vector<std::weak_ptr<Alarm>> alarms;
    return alarms;
}

struct InterruptTimer {
    PyObject_HEAD
    std::shared_ptr<Alarm> alarm;  // made and destroyed in place
};

struct ProbeState {
    Ref timer_type;
};

ProbeState& probe_state(PyObject* module) { return *static_cast<ProbeState*>(PyModule_GetState(module)); }

constexpr common::EntryPoint interrupt_after_entry{"_tarvel_probe.interrupt_after", {"seconds"}};

PyObject* probe_interrupt_after(PyObject* module, PyObject* argument)
{
    return interrupt_after_entry.call(argument, [module](Handle seconds_object) {
        const double seconds = PyFloat_AsDouble(seconds_object.get());
        if (seconds == -1.0 && PyErr_Occurred()) common::throw_python_error();
        if (!(seconds >= 0.0) || !std::isfinite(seconds)) {
            PyErr_SetString(PyExc_ValueError, "seconds must be finite and not negative");
            common::throw_python_error();
        }
        auto& alarms = live_alarms();
        std::erase_if(alarms, [](const std::weak_ptr<Alarm>& alarm) { return alarm.expired(); });
        alarms.reserve(alarms.size() + 1);
        auto alarm = std::make_shared<Alarm>(seconds);  // a failure below stops it again
        auto* type = reinterpret_cast<PyTypeObject*>(probe_state(module).timer_type.get());
        Ref timer = common::check(type->tp_alloc(type, 0));
        alarms.push_back(alarm);
        new (&reinterpret_cast<InterruptTimer*>(timer.get())->alarm) std::shared_ptr<Alarm>(std::move(alarm));
        return timer;
    });
}

Alarm& alarm_of(PyObject* timer) { return *reinterpret_cast<InterruptTimer*>(timer)->alarm; }

PyObject* timer_enter(PyObject* timer, PyObject*) { return Py_NewRef(timer); }

PyObject* timer_exit(PyObject* timer, PyObject*)
{
    alarm_of(timer).stop();
    Py_RETURN_FALSE;
}

PyObject* timer_fired(PyObject* timer, void*) { return PyBool_FromLong(alarm_of(timer).fired()); }

void timer_dealloc(PyObject* timer)
{
    PyTypeObject* type = Py_TYPE(timer);
    std::destroy_at(&reinterpret_cast<InterruptTimer*>(timer)->alarm);  // stops the alarm if it was the last owner
    type->tp_free(timer);
    Py_DECREF(type);
}

PyMethodDef timer_methods[] = {
    {"__enter__", timer_enter,  METH_NOARGS,  nullptr},
    {"__exit__",  timer_exit,   METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr}
};

PyGetSetDef timer_getset[] = {
    {"fired", timer_fired, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr}
};

PyType_Slot timer_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(timer_dealloc)},
    {Py_tp_methods, timer_methods},
    {Py_tp_getset,  timer_getset},
    {0, nullptr}
};

PyType_Spec timer_spec = {
    .name = "_tarvel_probe.InterruptTimer",
    .basicsize = sizeof(InterruptTimer),
    .itemsize = 0,
    .flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
    .slots = timer_slots,
};

// A hang inside C: loops for ever holding the GIL, never returning to the
// interpreter, as a walk that misses its end would. The suite's watchdog
// must end it.
PyObject* probe_spin_forever(PyObject*, PyObject*)
{
    volatile unsigned long turns = 0;
    for (;;) turns = turns + 1;
}

// ---- the module -----------------------------------------------------------------

PyMethodDef probe_methods[] = {
    {"round2",          probe_round2,          METH_O,      round2_entry.text_signature()},
    {"round2_floats",   probe_round2_floats,   METH_O,      round2_floats_entry.text_signature()},
    {"interrupt_after", probe_interrupt_after, METH_O,      interrupt_after_entry.text_signature()},
    {"native_throw",    probe_native_throw,    METH_O,      native_throw_entry.text_signature()},
    {"spin_forever",    probe_spin_forever,    METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr}
};

int probe_exec(PyObject* module)
{
    ProbeState& state = *new (PyModule_GetState(module)) ProbeState{};
    return common::run_translating([&] {
        state.timer_type = common::check(PyType_FromSpec(&timer_spec));
        common::check_status(PyModule_AddObjectRef(module, "InterruptTimer", state.timer_type.get()));
    }) ? 0 : -1;
}

void probe_free(void* module)
{
    for (const std::weak_ptr<Alarm>& entry : live_alarms()) {
        if (std::shared_ptr<Alarm> alarm = entry.lock()) alarm->stop();
    }
    live_alarms().clear();
    if (void* state = PyModule_GetState(static_cast<PyObject*>(module))) static_cast<ProbeState*>(state)->~ProbeState();
}

PyModuleDef_Slot probe_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(probe_exec)},
    {0, nullptr}
};

PyModuleDef probe_module = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "_tarvel_probe",
    .m_doc = nullptr,
    .m_size = sizeof(ProbeState),
    .m_methods = probe_methods,
    .m_slots = probe_slots,
    .m_traverse = nullptr,
    .m_clear = nullptr,
    .m_free = probe_free,
};

}  // namespace

PyMODINIT_FUNC PyInit__tarvel_probe(void) { return PyModuleDef_Init(&probe_module); }
