// Placeholder until this part is written.
#include "tarvel.hpp"
namespace tarvel {
PyObject* Tarvel_Simulator(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) { PyErr_SetString(PyExc_NotImplementedError, "Tarvel_Simulator"); return nullptr; }
PyObject* Tarvel_Percentage(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) { PyErr_SetString(PyExc_NotImplementedError, "Tarvel_Percentage"); return nullptr; }
PyObject* Tarvel_Optimal_Base_Unit(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) { PyErr_SetString(PyExc_NotImplementedError, "Tarvel_Optimal_Base_Unit"); return nullptr; }
}
