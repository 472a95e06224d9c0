#include "unpacking.hpp"

#include <vector>

#include "../common/error.hpp"

namespace tarvel::live {

using common::Ref;

void unpack_into(PyObject* value, Ref* targets, Py_ssize_t count)
{
    // An exact tuple or list of the right length gives its items directly,
    // as the interpreter's own unpacking does; everything else is iterated.
    if ((PyTuple_CheckExact(value) || PyList_CheckExact(value)) && Py_SIZE(value) == count) {
        PyObject** items = PySequence_Fast_ITEMS(value);
        for (Py_ssize_t i = 0; i < count; ++i) targets[i] = Ref::borrow(items[i]);
        return;
    }

    Ref iterator = Ref::steal(PyObject_GetIter(value));
    if (!iterator) {
        if (PyErr_ExceptionMatches(PyExc_TypeError) && Py_TYPE(value)->tp_iter == nullptr && !PySequence_Check(value)) {
            PyErr_Format(PyExc_TypeError, "cannot unpack non-iterable %.200s object", Py_TYPE(value)->tp_name);
        }
        common::throw_python_error();
    }
    std::vector<Ref> items;
    items.reserve(static_cast<std::size_t>(count));
    for (Py_ssize_t got = 0; got < count; ++got) {
        Ref item = Ref::steal(PyIter_Next(iterator.get()));
        if (!item) {
            if (!PyErr_Occurred()) {
                PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected %zd, got %zd)", count, got);
            }
            common::throw_python_error();
        }
        items.push_back(std::move(item));
    }
    Ref extra = Ref::steal(PyIter_Next(iterator.get()));
    if (extra) {
        PyErr_Format(PyExc_ValueError, "too many values to unpack (expected %zd)", count);
        common::throw_python_error();
    }
    if (PyErr_Occurred()) common::throw_python_error();
    for (Py_ssize_t i = 0; i < count; ++i) targets[i] = std::move(items[static_cast<std::size_t>(i)]);
}

}  // namespace tarvel::live
