// Calls of the built-ins len, list, reversed and range, as the
// module's code makes them: each looked up at its use (the module's
// namespace, then its builtins), and stood in for by the C API only while
// the look-up finds the interpreter's own; a replacement is called, and its
// answer used as the interpreted code would use it.
#pragma once

#include <Python.h>

#include "common/error.hpp"
#include "common/names.hpp"
#include "common/objects.hpp"
#include "common/ref.hpp"

namespace common {

// len(value) <op> bound, as an `if` tests it.
bool length_compares(Handle value, int op, long bound);

// The built-in type `name` as the module's code finds it, and whether it is
// the interpreter's own `type`, for a fast path that may stand in for it
// only then.
struct FoundType {
    Ref found;
    bool own = false;
};
FoundType found_type(Name& name, PyTypeObject& type);

// for item in iterable: visit(item), until visit returns false (a break).
template <class Visit>
void for_each(Handle iterable, Visit&& visit)
{
    Ref iterator = check(PyObject_GetIter(iterable));
    for (;;) {
        Ref item = Ref::steal(PyIter_Next(iterator.get()));
        if (!item) {
            if (PyErr_Occurred()) throw_python_error();
            return;
        }
        if (!visit(Handle(item))) return;
    }
}

// for value in range(first, last): visit(value), until visit returns false.
// The interpreter's own range is counted here; a replacement is called and
// its answer iterated, whatever it yields.
template <class Visit>
void for_each_in_range(long first, long last, Visit&& visit)
{
    FoundType counting = found_type(names::range, PyRange_Type);
    if (!counting.own) {
        for_each(call(counting.found, integer(first), integer(last)), visit);
        return;
    }
    counting.found = Ref{};
    for (long value = first; value < last; ++value) {
        if (!visit(Handle(integer(value)))) return;
    }
}

}  // namespace common
