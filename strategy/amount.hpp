// Amounts with the interpreter's own arithmetic.
//
// Integers stay integers, floats follow the interpreter's float operations,
// and any other number type goes through the number protocol. round2 is the
// built-in round(x, 2); floats take an exact fast path.
#pragma once

#include <Python.h>

#include "../common/error.hpp"
#include "../common/ref.hpp"

namespace tarvel::amount {

using common::Ref;

// round(x, 2) on a float, exactly as the interpreter rounds it (the exact
// stored value to the nearest two-decimal value, halves to even). Returns
// false when x is too large for the fast path (|x| >= 2**46).
bool round2_fast(double x, double& rounded) noexcept;

// round(x, 2) on a float, for any float (large ones through the interpreter).
double round2_double(double x);

// round(x, 2) for any object, as the built-in does it.
Ref round2(PyObject* x);

inline Ref add(PyObject* a, PyObject* b) { return common::check(PyNumber_Add(a, b)); }
inline Ref subtract(PyObject* a, PyObject* b) { return common::check(PyNumber_Subtract(a, b)); }
inline Ref multiply(PyObject* a, PyObject* b) { return common::check(PyNumber_Multiply(a, b)); }
inline Ref true_divide(PyObject* a, PyObject* b) { return common::check(PyNumber_TrueDivide(a, b)); }

// The truth of a comparison, as an `if` or `while` would test it.
inline bool compare(PyObject* a, PyObject* b, int op)
{
    Ref outcome = common::check(PyObject_RichCompare(a, b, op));
    return common::truth(outcome.get());
}
inline bool greater_equal(PyObject* a, PyObject* b) { return compare(a, b, Py_GE); }
inline bool less(PyObject* a, PyObject* b) { return compare(a, b, Py_LT); }
inline bool less_equal(PyObject* a, PyObject* b) { return compare(a, b, Py_LE); }
inline bool greater(PyObject* a, PyObject* b) { return compare(a, b, Py_GT); }
inline bool equal(PyObject* a, PyObject* b) { return compare(a, b, Py_EQ); }

// A small integer object (the interpreter's cached ones do not allocate).
inline Ref integer(long value) { return common::check(PyLong_FromLong(value)); }

}  // namespace tarvel::amount
