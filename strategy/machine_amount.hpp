// Machine doubles for the simulator's amounts, where they are exact.
//
// A simulated run only answers "yes" or "no": the type of its balance never
// shows. So when each amount is an exact float, or an exact int of at most
// 2**49 in magnitude, the run can be played on doubles alone and still take
// every branch the interpreter's arithmetic takes:
//
// - float +, -, * and / are the IEEE double operations, and round(x, 2) on a
//   float is amount::round2_double;
// - every int of the run stays below 2**53, so it is a double exactly:
//   the amounts are at most 2**49, the stake 2 * base_unit at most 2**50, the
//   bounds (initial_balance - max_loss) + stake and initial_balance + goal at
//   most 2**51, 3 * stake below 2**52, and the balance, while still an int,
//   only falls from initial_balance and never below initial_balance -
//   max_loss (the stake is positive);
// - hence int + and - agree with the double ones (their results are exact),
//   an int meets a float as the double the interpreter converts it to, int
//   and float compare as their doubles (the interpreter compares them
//   exactly, and so do two exact doubles), 3 * stake / 2 of ints is the
//   correctly rounded quotient that the double division gives, and
//   round(n, 2) of an int is n, which round2_double leaves unchanged.
//
// The doubles are combined by single operations only (no a * b + c), so no
// compiler can fuse two roundings into one.
#pragma once

#include <Python.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "amount.hpp"

namespace tarvel::amount {

inline constexpr long long machine_int_limit = 1LL << 49;

// The amount as a double when the double run is exact for it.
inline bool machine_amount(PyObject* value, double& out) noexcept
{
    if (PyFloat_CheckExact(value)) {
        out = PyFloat_AS_DOUBLE(value);
        return true;
    }
    if (PyLong_CheckExact(value)) {
        int overflow = 0;
        const long long whole = PyLong_AsLongLongAndOverflow(value, &overflow);  // cannot fail on an int
        if (overflow != 0 || whole > machine_int_limit || whole < -machine_int_limit) return false;
        out = static_cast<double>(whole);
        return true;
    }
    return false;
}

// round(x, 2), the same double as round2_double gives, for the inner loop of
// the runs: below 2**46 it reads the stored value's bits directly.
inline double round2_machine(double x)
{
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const int biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased_exponent >= 1023 + 46) return round2_double(x);  // |x| >= 2**46, infinities, nan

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
    return std::copysign(static_cast<double>(hundredths) / 100.0, x);
}

}  // namespace tarvel::amount
