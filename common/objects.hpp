// Everyday operations on objects, as interpreted code makes them: the
// comparisons an `if` tests, small ints and strs, indexing and lists.
#pragma once

#include <Python.h>

#include <initializer_list>

#include "common/error.hpp"
#include "common/names.hpp"
#include "common/ref.hpp"

namespace common {

// The truth of a comparison, as an `if` or `while` would test it.
inline bool compare(Handle a, Handle b, int op)
{
    Ref outcome = check(PyObject_RichCompare(a, b, op));
    return truth(outcome.get());
}
inline bool equal(Handle a, Handle b) { return compare(a, b, Py_EQ); }
inline bool not_equal(Handle a, Handle b) { return compare(a, b, Py_NE); }

// An int object (the interpreter's cached small ones do not allocate).
inline Ref integer(long value) { return check(PyLong_FromLong(value)); }

// A str object from UTF-8 text.
inline Ref text(const char* value) { return check(PyUnicode_FromString(value)); }

// value[index], with index as an int object, as the subscript makes it.
inline Ref item(Handle value, long index) { return check(PyObject_GetItem(value, integer(index).get())); }

// A new list of the values, in order.
inline Ref list_of(std::initializer_list<Handle> values)
{
    Ref list = check(PyList_New(0));
    for (Handle value : values) check_status(PyList_Append(list.get(), value));
    return list;
}

// sequence.append(make_item()), as the interpreted call makes it: a
// sequence that is no exact list has its append read before the item is
// made (which may run code); an exact list takes the item straight.
template <class MakeItem>
void append_to(Handle sequence, MakeItem&& make_item)
{
    if (PyList_CheckExact(sequence.get())) {
        check_status(PyList_Append(sequence, make_item().get()));
        return;
    }
    Ref append = get_attribute(sequence, names::append);
    call(append, make_item());
}

}  // namespace common
