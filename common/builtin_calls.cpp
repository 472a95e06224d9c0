#include "common/builtin_calls.hpp"

namespace common {

FoundType found_type(Name& name, PyTypeObject& type)
{
    FoundType result{builtin(name)};
    result.own = result.found.get() == reinterpret_cast<PyObject*>(&type);
    return result;
}

bool length_compares(Handle value, int op, long bound)
{
    Ref measure = builtin(names::len);
    if (!is_interpreter_builtin(measure.get(), names::len)) return compare(call(measure, value), integer(bound), op);
    const Py_ssize_t size = PyObject_Size(value);
    if (size < 0) throw_python_error();
    // Two ints compare as their values.
    switch (op) {
    case Py_LT: return size < bound;
    case Py_LE: return size <= bound;
    case Py_EQ: return size == bound;
    case Py_NE: return size != bound;
    case Py_GT: return size > bound;
    default: return size >= bound;
    }
}

Ref listed(Handle value)
{
    FoundType make = found_type(names::list, PyList_Type);
    if (!make.own) return call(make.found, value);
    return check(PySequence_List(value));
}

}  // namespace common
