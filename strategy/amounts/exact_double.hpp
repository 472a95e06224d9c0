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
// The doubles are combined by single operations only (no a * b + c), and the
// build forbids contracting them (-ffp-contract=off, /fp:precise), so no
// compiler can fuse two roundings into one.
#pragma once

#include <Python.h>

#include <cfloat>
#include <cstdint>
#include <limits>

#include "strategy/amounts/amount.hpp"

static_assert(std::numeric_limits<double>::is_iec559, "the exact path needs IEEE 754 doubles");
static_assert(FLT_EVAL_METHOD == 0, "the exact path needs each double operation rounded to a double");

namespace tarvel::amount {

inline constexpr long long exact_int_limit = 1LL << 49;

// The amount as a double when the double run is exact for it.
inline bool exact_double(PyObject* value, double& out) noexcept
{
    if (PyFloat_CheckExact(value)) {
        out = PyFloat_AS_DOUBLE(value);
        return true;
    }
    if (PyLong_CheckExact(value)) {
        int overflow = 0;
        const long long whole = PyLong_AsLongLongAndOverflow(value, &overflow);  // cannot fail on an int
        if (overflow != 0 || whole > exact_int_limit || whole < -exact_int_limit) return false;
        out = static_cast<double>(whole);
        return true;
    }
    return false;
}

// The run's arithmetic on exact doubles (see above), for the rules written
// once over any arithmetic (run_rules.hpp).
struct DoubleArithmetic {
    using Value = double;
    using Arg = double;
    static double constant(long value) noexcept { return static_cast<double>(value); }
    static double add(double a, double b) noexcept { return a + b; }
    static double subtract(double a, double b) noexcept { return a - b; }
    static double multiply(double a, double b) noexcept { return a * b; }
    static double true_divide(double a, double b) noexcept { return a / b; }
    static double round2(double x) { return round2_double(x); }
    static bool greater(double a, double b) noexcept { return a > b; }
    static bool greater_equal(double a, double b) noexcept { return a >= b; }
    static bool less(double a, double b) noexcept { return a < b; }
    static bool less_equal(double a, double b) noexcept { return a <= b; }
    static bool equal(double a, double b) noexcept { return a == b; }
    static bool not_equal(double a, double b) noexcept { return a != b; }
};

}  // namespace tarvel::amount
