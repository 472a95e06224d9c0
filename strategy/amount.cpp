#include "amount.hpp"

#include "../common/names.hpp"

namespace tarvel::amount {

namespace {

Ref interpreter_round2(PyObject* x)
{
    static common::Name round_name{"round"};
    Ref two = integer(2);
    return common::call(common::builtin(round_name).get(), x, two.get());
}

}  // namespace

double round2_large(double x)
{
    Ref boxed = common::check(PyFloat_FromDouble(x));
    Ref result = interpreter_round2(boxed.get());
    return PyFloat_AsDouble(result.get());  // float.__round__ gives a float
}

Ref round2(PyObject* x)
{
    if (PyLong_CheckExact(x)) return Ref::borrow(x);  // int.__round__ with ndigits >= 0 is the identity
    if (PyFloat_CheckExact(x)) {
        double rounded = 0.0;
        if (round2_fast(PyFloat_AS_DOUBLE(x), rounded)) return common::check(PyFloat_FromDouble(rounded));
    }
    return interpreter_round2(x);
}

}  // namespace tarvel::amount
