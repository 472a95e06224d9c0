#include "names.hpp"

namespace common {
namespace {

// The builtins of the running code: the caller's frame's, else the
// interpreter's own. Unlike sys.modules["builtins"], always there.
Handle builtins_namespace()
{
    PyObject* builtins = PyEval_GetBuiltins();  // borrowed
    if (builtins == nullptr) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "no builtins");
        throw_python_error();
    }
    return builtins;
}

Ref found_in(Handle namespace_dict, Name& name)
{
    PyObject* found = PyDict_GetItemWithError(namespace_dict, name.get());  // borrowed
    if (found == nullptr && PyErr_Occurred()) throw_python_error();
    return Ref::borrow(found);
}

[[noreturn]] void raise_name_error(Name& name)
{
    PyErr_Format(PyExc_NameError, "name '%U' is not defined", name.get());
    throw_python_error();
}

}  // namespace

void Name::intern_all()
{
    for (const Name* name = registered_; name != nullptr; name = name->next_) name->get();
}

Ref global_in(Handle globals, Name& name)
{
    if (Ref found = found_in(globals, name)) return found;
    if (Ref found = found_in(builtins_namespace(), name)) return found;
    raise_name_error(name);
}

Ref builtin(Name& name)
{
    if (Ref found = found_in(builtins_namespace(), name)) return found;
    raise_name_error(name);
}

}  // namespace common
