// Amounts with the interpreter's own arithmetic.
//
// Integers stay integers, floats follow the interpreter's float operations,
// and any other number type goes through the number protocol. round2 is the
// built-in round(x, 2); ints and floats take an exact fast path while the
// builtins' round is the interpreter's own, and a replaced round is called.
#pragma once

#include <Python.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "common/error.hpp"
#include "common/objects.hpp"
#include "common/ref.hpp"

namespace tarvel::amount {

using common::Handle;
using common::Ref;

// round(x, 2) on a float, exactly as the interpreter rounds it (the exact
// stored value to the nearest two-decimal value, halves to even). Returns
// false when |x| >= 2**46, which the interpreter rounds instead. Inline: the
// simulator's inner loop rounds twice a spin.
inline bool round2_fast(double x, double& rounded) noexcept
{
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const int biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased_exponent == 0x7ff) {  // nan and the infinities round to themselves
        rounded = x;
        return true;
    }
    if (biased_exponent >= 1023 + 46) return false;

    // |x| = mantissa / 2**shift. With shift >= 61 (tiny and subnormal x),
    // 100 * |x| < 1/2 and the answer is 0.
    const int shift = 1075 - biased_exponent;  // >= 7
    std::uint64_t hundredths = 0;
    if (shift < 61) {
        const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
        const std::uint64_t scaled = mantissa * 100u;  // < 2**60: exact
        hundredths = scaled >> shift;
        const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (remainder > half || (remainder == half && (hundredths & 1u) != 0)) ++hundredths;  // halves to even
    }
    // hundredths < 2**53, so this is one correctly rounded division, as the
    // interpreter's decimal round trip gives.
    rounded = std::copysign(static_cast<double>(hundredths) / 100.0, x);
    return true;
}

// round(x, 2) of a float at or above 2**46, through the interpreter.
double round2_large(double x);

// round(x, 2) on a float, for any float.
inline double round2_double(double x)
{
    double rounded = 0.0;
    if (round2_fast(x, rounded)) return rounded;
    return round2_large(x);
}

// True only while the builtins are watched (spin_lookups.hpp's
// BuiltinsWatch) and their round is known to be the interpreter's own, with
// no change since; false means "look it up". The watch alone sets it.
inline bool round_known_own = false;

// round(x, 2) for any object, as the module's builtins do it: the exact
// fast paths only while their round is the interpreter's own.
Ref round2(Handle x);

inline Ref add(Handle a, Handle b) { return common::check(PyNumber_Add(a, b)); }
inline Ref subtract(Handle a, Handle b) { return common::check(PyNumber_Subtract(a, b)); }
inline Ref multiply(Handle a, Handle b) { return common::check(PyNumber_Multiply(a, b)); }
inline Ref true_divide(Handle a, Handle b) { return common::check(PyNumber_TrueDivide(a, b)); }

// The run's arithmetic on interpreter objects, operation by operation, for
// the rules written once over any arithmetic (run_rules.hpp).
struct ObjectArithmetic {
    using Value = Ref;
    using Arg = Handle;
    static Ref constant(long value) { return common::integer(value); }
    static Ref add(Handle a, Handle b) { return amount::add(a, b); }
    static Ref subtract(Handle a, Handle b) { return amount::subtract(a, b); }
    static Ref multiply(Handle a, Handle b) { return amount::multiply(a, b); }
    static Ref true_divide(Handle a, Handle b) { return amount::true_divide(a, b); }
    static Ref round2(Handle x) { return amount::round2(x); }
    static bool greater(Handle a, Handle b) { return common::compare(a, b, Py_GT); }
    static bool greater_equal(Handle a, Handle b) { return common::compare(a, b, Py_GE); }
    static bool less(Handle a, Handle b) { return common::compare(a, b, Py_LT); }
    static bool less_equal(Handle a, Handle b) { return common::compare(a, b, Py_LE); }
    static bool equal(Handle a, Handle b) { return common::compare(a, b, Py_EQ); }
    static bool not_equal(Handle a, Handle b) { return common::compare(a, b, Py_NE); }
};

}  // namespace tarvel::amount
