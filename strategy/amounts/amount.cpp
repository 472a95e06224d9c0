#include "strategy/amounts/amount.hpp"

#include "common/names.hpp"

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

// The exact answers stand in for round only while it is the interpreter's
// own: known without a look-up while the builtins are watched, else looked
// up once, as the interpreted code looks it up, and called when replaced.
Ref round2(Handle x)
{
    Ref rounding;
    if (!round_known_own) {
        rounding = common::builtin(common::names::round);
        if (!common::is_interpreter_builtin(rounding.get(), common::names::round)) {
            return common::call(rounding, x, common::integer(2));
        }
    }
    if (PyLong_CheckExact(x.get())) return Ref::borrow(x);  // int.__round__ with ndigits >= 0 is the identity
    if (PyFloat_CheckExact(x.get())) {
        double rounded = 0.0;
        if (round2_fast(PyFloat_AS_DOUBLE(x.get()), rounded)) return common::check(PyFloat_FromDouble(rounded));
    }
    if (!rounding) rounding = common::builtin(common::names::round);
    return common::call(rounding, x, common::integer(2));
}

}  // namespace tarvel::amount
