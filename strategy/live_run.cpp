// Placeholder until this part is written.
#include "tarvel.hpp"
namespace tarvel {
PyObject* Tarvel_Strategy(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) { PyErr_SetString(PyExc_NotImplementedError, "Tarvel_Strategy"); return nullptr; }
}
