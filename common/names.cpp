#include "names.hpp"

namespace common {
namespace {

PyObject* builtins_namespace()
{
    PyObject* builtins = PyImport_AddModule("builtins");  // borrowed
    if (builtins == nullptr) throw_python_error();
    return PyModule_GetDict(builtins);
}

}  // namespace

Ref lookup_global(PyObject* globals, Name& name)
{
    if (globals != nullptr) {
        PyObject* found = PyDict_GetItemWithError(globals, name.get());  // borrowed
        if (found != nullptr) return Ref::borrow(found);
        if (PyErr_Occurred()) throw_python_error();
    }
    PyObject* found = PyDict_GetItemWithError(builtins_namespace(), name.get());
    if (found != nullptr) return Ref::borrow(found);
    if (!PyErr_Occurred()) PyErr_Format(PyExc_NameError, "name '%U' is not defined", name.get());
    throw_python_error();
}

Ref builtin(Name& name) { return lookup_global(nullptr, name); }

void print_line(PyObject* value)
{
    static Name print{"print"};
    call(builtin(print).get(), value);
}

}  // namespace common
