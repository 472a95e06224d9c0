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

}  // namespace tarvel::amount
