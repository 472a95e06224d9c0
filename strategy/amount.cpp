#include "amount.hpp"

#include "../common/names.hpp"

namespace tarvel::amount {

namespace {

Ref interpreter_round2(Handle x) { return common::call(common::builtin(common::names::round), x, common::integer(2)); }

}  // namespace

double round2_large(double x)
{
    Ref boxed = common::check(PyFloat_FromDouble(x));
    Ref result = interpreter_round2(boxed);
    // float.__round__ gives a float; a round() replaced in the builtins may not.
    const double rounded = PyFloat_AsDouble(result.get());
    if (rounded == -1.0 && PyErr_Occurred()) common::throw_python_error();
    return rounded;
}

Ref round2(Handle x)
{
    if (PyLong_CheckExact(x.get())) return Ref::borrow(x);  // int.__round__ with ndigits >= 0 is the identity
    if (PyFloat_CheckExact(x.get())) {
        double rounded = 0.0;
        if (round2_fast(PyFloat_AS_DOUBLE(x.get()), rounded)) return common::check(PyFloat_FromDouble(rounded));
    }
    return interpreter_round2(x);
}

}  // namespace tarvel::amount
