#include "common/unpacking.hpp"

#include "common/error.hpp"

namespace common {

void unpack_into(Handle value, Ref* targets, Py_ssize_t count)
{
    // An exact tuple or list of the right length gives its items directly,
    // as the interpreter's own unpacking does; everything else is iterated.
    if ((PyTuple_CheckExact(value.get()) || PyList_CheckExact(value.get())) && Py_SIZE(value.get()) == count) {
        PyObject** items = PySequence_Fast_ITEMS(value.get());
        for (Py_ssize_t i = 0; i < count; ++i) targets[i] = Ref::borrow(items[i]);
        return;
    }

    Ref iterator = Ref::steal(PyObject_GetIter(value));
    if (!iterator) {
        // The interpreter's own test also asks whether the value is a
        // sequence; without tp_iter, PyObject_GetIter iterates a sequence by
        // its items and raises a TypeError only for one that is none.
        PyTypeObject* type = Py_TYPE(value.get());
        if (PyErr_ExceptionMatches(PyExc_TypeError) && type->tp_iter == nullptr) {
            PyErr_Format(PyExc_TypeError, "cannot unpack non-iterable %.200s object", type->tp_name);
        }
        throw_python_error();
    }
    for (Py_ssize_t got = 0; got < count; ++got) {
        targets[got] = Ref::steal(PyIter_Next(iterator.get()));
        if (!targets[got]) {
            if (!PyErr_Occurred()) {
                PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected %zd, got %zd)", count, got);
            }
            throw_python_error();
        }
    }
    if (Ref extra = Ref::steal(PyIter_Next(iterator.get()))) {
        PyErr_Format(PyExc_ValueError, "too many values to unpack (expected %zd)", count);
        throw_python_error();
    }
    if (PyErr_Occurred()) throw_python_error();
}

}  // namespace common
