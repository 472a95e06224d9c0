// Test-only module: exposes the strategy's amount arithmetic so that the
// property tests can hold it against the interpreter's own.

#include <Python.h>

#include "../../common/error.hpp"
#include "../../strategy/amount.hpp"

namespace {

const common::TracebackSite site{"_tarvel_probe.round2", "tests/probe/probe_module.cpp", __LINE__};

PyObject* probe_round2(PyObject*, PyObject* x)
{
    return common::guarded_call(site, [&] { return tarvel::amount::round2(x); });
}

// Many floats at once (a list), to keep the interpreter out of the timing
// of a million-value comparison.
PyObject* probe_round2_floats(PyObject*, PyObject* values)
{
    return common::guarded_call(site, [&] {
        const Py_ssize_t n = PySequence_Size(values);
        common::check_status(static_cast<int>(n < 0 ? -1 : 0));
        common::Ref out = common::check(PyList_New(n));
        for (Py_ssize_t i = 0; i < n; ++i) {
            common::Ref item = common::check(PySequence_GetItem(values, i));
            const double x = PyFloat_AsDouble(item.get());
            if (x == -1.0 && PyErr_Occurred()) common::throw_python_error();
            common::Ref rounded = common::check(PyFloat_FromDouble(tarvel::amount::round2_double(x)));
            PyList_SET_ITEM(out.get(), i, rounded.release());
        }
        return out;
    });
}

PyMethodDef probe_methods[] = {
    {"round2",        probe_round2,        METH_O, nullptr},
    {"round2_floats", probe_round2_floats, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr}
};

PyModuleDef probe_module = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "_tarvel_probe",
    .m_doc = nullptr,
    .m_size = 0,
    .m_methods = probe_methods,
    .m_slots = nullptr,
    .m_traverse = nullptr,
    .m_clear = nullptr,
    .m_free = nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__tarvel_probe(void) { return PyModule_Create(&probe_module); }
