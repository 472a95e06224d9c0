// The rules of a fixed-stake run, each written once.
//
//     stake = round(2 * base_unit, 2)                  # must be > 0
//     plays on while (balance >= (initial_balance - max_loss) + stake
//                     and balance < initial_balance + goal)
//     a spin:  balance = round(balance - stake, 2)     # must move the balance
//              on a backed dozen: balance = round(balance + 3 * stake / 2, 2)
//     reached the goal: balance >= initial_balance + goal
//
// The rules are templates over an arithmetic: amount::ObjectArithmetic plays
// them on interpreter objects, operation by operation in the order above (the
// simulator's general path, the live run, the search), and
// amount::DoubleArithmetic on exact doubles (the simulator's fast path). The
// errors are raised on objects only, with one text each.
#pragma once

#include <Python.h>

#include "strategy/amounts/amount.hpp"

namespace tarvel::rules {

using common::Handle;
using common::Ref;

// round(2 * base_unit, 2)
template <class A>
typename A::Value stake_of(typename A::Arg base_unit)
{
    return A::round2(A::multiply(A::constant(2), base_unit));
}

// A stake that is not positive never moves the balance towards either bound.
template <class A>
bool stake_is_positive(typename A::Arg stake)
{
    return A::greater(stake, A::constant(0));
}

// initial_balance - max_loss
template <class A>
typename A::Value stop_loss_floor(typename A::Arg initial_balance, typename A::Arg max_loss)
{
    return A::subtract(initial_balance, max_loss);
}

// floor + stake: the lowest balance that may stake.
template <class A>
typename A::Value lowest_balance_to_stake(typename A::Arg floor, typename A::Arg stake)
{
    return A::add(floor, stake);
}

// balance >= initial_balance + goal
template <class A>
bool reached_goal(typename A::Arg balance, typename A::Arg initial_balance, typename A::Arg goal)
{
    return A::greater_equal(balance, A::add(initial_balance, goal));
}

// The run's continuation test, its two halves in their order.
template <class A>
bool may_continue(typename A::Arg balance, typename A::Arg initial_balance, typename A::Arg goal,
                  typename A::Arg max_loss, typename A::Arg stake)
{
    if (!A::greater_equal(balance, lowest_balance_to_stake<A>(stop_loss_floor<A>(initial_balance, max_loss), stake))) {
        return false;
    }
    // balance < initial_balance + goal as written, not the negation of
    // reached_goal: a NaN goal, or an amount with odd comparisons, answers
    // the two differently.
    return A::less(balance, A::add(initial_balance, goal));
}

// round(balance - stake, 2). Far from zero a float cannot hold the change of
// one stake: a lost spin that leaves the balance as it was could never reach
// the stop-loss floor, and the run would go on for ever, so `refuse` (which
// raises) is called before the stake is taken.
template <class A, class Refuse>
typename A::Value balance_after_stake(typename A::Arg balance, typename A::Arg stake, Refuse&& refuse)
{
    typename A::Value after = A::round2(A::subtract(balance, stake));
    if (A::equal(after, balance)) {
        refuse();  // raises: never returns here
    }
    return after;
}

// round(balance + 3 * stake / 2, 2): a backed dozen returns 3 for 1 on its half.
template <class A>
typename A::Value balance_after_win(typename A::Arg balance, typename A::Arg stake)
{
    return A::round2(A::add(balance, A::true_divide(A::multiply(A::constant(3), stake), A::constant(2))));
}

// ---- on objects -------------------------------------------------------------------

using Objects = amount::ObjectArithmetic;

// The win on objects is instantiated once, in run_rules.cpp, for the live
// run and the simulator both: of a copy in each file that uses it the linker
// keeps one, and the counters of a dropped copy in a coverage build never
// move, though the code they stand for runs.
extern template Ref balance_after_win<Objects>(Handle balance, Handle stake);

// The stake of base_unit, refused with the ValueError when it is not > 0.
Ref stake_per_spin(Handle base_unit);

// round(stake / 2, 2): the stake on each of the two dozens.
Ref stake_per_dozen(Handle stake);

// The ValueErrors of a stake that cannot play.
[[noreturn]] void refuse_stake(Handle base_unit, Handle stake);
[[noreturn]] void refuse_unmoved_balance(Handle base_unit, Handle stake, Handle initial_balance);

}  // namespace tarvel::rules
