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
    return compare(check(PyLong_FromSsize_t(size)), integer(bound), op);
}

}  // namespace common
