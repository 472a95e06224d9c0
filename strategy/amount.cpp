#include "amount.hpp"

#include <cmath>
#include <cstdint>

#include "../common/names.hpp"

namespace tarvel::amount {

bool round2_fast(double x, double& rounded) noexcept
{
    if (!std::isfinite(x)) {  // nan and the infinities round to themselves
        rounded = x;
        return true;
    }
    const double magnitude = std::fabs(x);
    // Below 2**46, 100 * |x| rounds to an integer q < 2**53, so q / 100.0 is
    // one correctly rounded division, as the interpreter's decimal round trip.
    if (magnitude >= 0x1p46) return false;

    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2**exponent
    const std::uint64_t mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;  // magnitude = mantissa / 2**shift, shift >= 7
    const std::uint64_t scaled = mantissa * 100u;  // < 2**60
    std::uint64_t hundredths = 0;
    if (shift < 61) {  // otherwise 100 * |x| < 1/2 and the answer is 0
        hundredths = scaled >> shift;
        const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (remainder > half || (remainder == half && (hundredths & 1u) != 0)) ++hundredths;
    }
    rounded = std::copysign(static_cast<double>(hundredths) / 100.0, x);
    return true;
}

namespace {

Ref interpreter_round2(PyObject* x)
{
    static common::Name round_name{"round"};
    Ref two = integer(2);
    return common::call(common::builtin(round_name).get(), x, two.get());
}

}  // namespace

double round2_double(double x)
{
    double rounded = 0.0;
    if (round2_fast(x, rounded)) return rounded;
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
