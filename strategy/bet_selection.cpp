// Placeholder until this part is written.
#include "tarvel.hpp"
namespace tarvel {
PyObject* bet_on_dozens(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) { PyErr_SetString(PyExc_NotImplementedError, "bet_on_dozens"); return nullptr; }
}
