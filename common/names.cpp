#include "common/names.hpp"

#include <cstring>

#include "common/module_state.hpp"

namespace common {
namespace {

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

Handle builtins_namespace()
{
    if (module_state.builtins != nullptr) return module_state.builtins;
    // A module without a frame (the test probe): the running code's.
    PyObject* builtins = PyEval_GetBuiltins();  // borrowed
    if (builtins == nullptr) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "no builtins");
        throw_python_error();
    }
    return builtins;
}

// A function of the builtins module is known by its entry in the module's
// method table, which no function made elsewhere points at.
bool is_interpreter_builtin(PyObject* value, const Name& name) noexcept
{
    const PyMethodDef* interpreter_functions = module_state.interpreter_functions;
    if (value == nullptr || interpreter_functions == nullptr || !PyCFunction_Check(value)) return false;
    const PyMethodDef* method = reinterpret_cast<PyCFunctionObject*>(value)->m_ml;
    for (const PyMethodDef* entry = interpreter_functions; entry->ml_name != nullptr; ++entry) {
        if (entry == method) return std::strcmp(entry->ml_name, name.text()) == 0;
    }
    return false;
}

void raise_unbound_local(Name& local)
{
    PyErr_Format(PyExc_UnboundLocalError, "cannot access local variable '%U' where it is not associated with a value",
                 local.get());
    throw_python_error();
}

Ref global_in(Handle globals, Name& name)
{
    if (Ref found = found_in(globals, name)) return found;
    if (Ref found = found_in(builtins_namespace(), name)) return found;
    raise_name_error(name);
}

Ref builtin(Name& name)
{
    if (module_state.globals != nullptr) {
        if (Ref found = found_in(module_state.globals, name)) return found;
    }
    if (Ref found = found_in(builtins_namespace(), name)) return found;
    raise_name_error(name);
}

}  // namespace common
