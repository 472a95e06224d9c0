// The stake of one spin laid on the two dozens as chips.
//
//     plan = Kestrune.optimize_bet_placement(casino, table, currency, 2, round(bet_amount, 2), version)
//     if plan == "Old way":                      # chip counts per dozen
//         unit_counts_dict = Kestrune.find_best_combination(casino, table, currency,
//                                                           round(bet_amount / 2, 2), version)
//         for base_unit_1, count in unit_counts_dict.items():
//             Kestrune.click_at_base_unit(casino, table, currency, base_unit_1, balance, initial_balance, version)
//             for _ in range(count):
//                 Kestrune.click_on_twelve(casino, table, dozens[0]); time.sleep(0.01)
//                 Kestrune.click_on_twelve(casino, table, dozens[1]); time.sleep(0.01)
//     else:                                      # chips, then presses of the double control
//         bets, doubles = Kestrune.optimize_bet_placement(casino, table, currency, 2,
//                                                         round(bet_amount, 2), version)
//         for i in range(len(bets)):
//             if bets[i] != 0:
//                 Kestrune.click_at_base_unit(casino, table, currency, bets[i], balance, initial_balance, version)
//                 time.sleep(0.01)
//                 Kestrune.click_on_twelve(casino, table, dozens[0]); time.sleep(0.01)
//                 Kestrune.click_on_twelve(casino, table, dozens[1]); time.sleep(0.01)
//             if doubles[i] != 0:
//                 for _ in range(doubles[i]):
//                     if casino == "Stake_us": time.sleep(0.5)
//                     Kestrune.click_at_double(casino, table, initial_balance, version)
//                     time.sleep(0.5)
//
// Chips of one value go on both dozens before the next value is selected,
// so the two dozens carry equal stakes after every click.

#include "strategy/amounts/amount.hpp"
#include "strategy/host_calls.hpp"
#include "strategy/live/live_run_state.hpp"
#include "strategy/amounts/run_rules.hpp"
#include "common/unpacking.hpp"

namespace tarvel::live {
namespace {

using common::check;

// Calls `step` count times, for _ in range(count), so that a count that is
// no whole number fails as range() fails.
template <class Step>
void repeat(Handle count, Step&& step)
{
    Ref times = common::call(common::builtin(common::names::range), count);
    Ref iterator = check(PyObject_GetIter(times.get()));
    while (Ref next = Ref::steal(PyIter_Next(iterator.get()))) step();
    if (PyErr_Occurred()) common::throw_python_error();
}

// for i in range(len(sequence)): range and len looked up in this order, as
// the interpreted code looks them up; the interpreter's own are counted here,
// a replacement of either is called and its range iterated.
class Positions {
public:
    explicit Positions(Handle sequence)
    {
        Ref counting = common::builtin(common::names::range);
        Ref measure = common::builtin(common::names::length);
        const bool own_length = common::is_interpreter_builtin(measure.get(), common::names::length);
        Ref length;
        if (own_length) {
            count_ = PyObject_Length(sequence);
            if (count_ < 0) common::throw_python_error();
        } else {
            length = common::call(measure, sequence);
        }
        if (own_length && counting.get() == reinterpret_cast<PyObject*>(&PyRange_Type)) return;
        if (!length) length = check(PyLong_FromSsize_t(count_));
        iterator_ = check(PyObject_GetIter(common::call(counting, length).get()));
    }

    // The next position, or an empty Ref at the end.
    Ref next()
    {
        if (!iterator_) return next_ < count_ ? check(PyLong_FromSsize_t(next_++)) : Ref();
        Ref position = Ref::steal(PyIter_Next(iterator_.get()));
        if (!position && PyErr_Occurred()) common::throw_python_error();
        return position;
    }

private:
    Py_ssize_t count_ = 0;
    Py_ssize_t next_ = 0;
    Ref iterator_;  // the range called, when it is not counted here
};

Ref plan_placement(const RunState& run)
{
    const RunArguments& a = run.args;
    return host(names::optimize_bet_placement, a.casino, a.table, a.currency, common::integer(2),
                amount::round2(run.bet_amount), a.version);
}

void select_chip(const RunState& run, Handle unit)
{
    const RunArguments& a = run.args;
    host(names::click_at_base_unit, a.casino, a.table, a.currency, unit, run.balance, a.initial_balance, a.version);
}

void lay_on_dozen(const RunState& run, long which)
{
    host(names::click_on_twelve, run.args.casino, run.args.table, common::item(run.dozens, which));
    wait(0.01);
}

void lay_on_both_dozens(const RunState& run)
{
    lay_on_dozen(run, 0);
    lay_on_dozen(run, 1);
}

void lay_chip_counts(const RunState& run)
{
    const RunArguments& a = run.args;
    Ref unit_counts_dict = host(names::find_best_combination, a.casino, a.table, a.currency,
                                rules::stake_per_dozen(run.bet_amount), a.version);
    Ref entries = common::call_method(unit_counts_dict, names::items);
    Ref iterator = check(PyObject_GetIter(entries.get()));
    while (Ref entry = Ref::steal(PyIter_Next(iterator.get()))) {
        auto [base_unit_1, count] = common::unpack<2>(entry);
        select_chip(run, base_unit_1);
        repeat(count, [&] { lay_on_both_dozens(run); });
    }
    if (PyErr_Occurred()) common::throw_python_error();
}

void press_double(const RunState& run)
{
    const RunArguments& a = run.args;
    if (common::equal(a.casino, names::single_read_casino)) wait(0.5);
    host(names::click_at_double, a.casino, a.table, a.initial_balance, a.version);
    wait(0.5);
}

void lay_chips_and_doublings(const RunState& run)
{
    Ref plan = plan_placement(run);  // the first answer only chose the method
    auto [bets, doubles] = common::unpack<2>(plan);
    Ref zero = common::integer(0);
    for (Positions positions(bets); Ref position = positions.next();) {
        Ref bet = check(PyObject_GetItem(bets.get(), position.get()));
        if (common::not_equal(bet, zero)) {
            select_chip(run, bet);
            wait(0.01);
            lay_on_both_dozens(run);
        }
        Ref doublings = check(PyObject_GetItem(doubles.get(), position.get()));
        if (common::not_equal(doublings, zero)) repeat(doublings, [&] { press_double(run); });
    }
}

}  // namespace

void place_stake(RunState& run)
{
    if (common::equal(plan_placement(run), names::old_way)) lay_chip_counts(run);
    else lay_chips_and_doublings(run);
}

}  // namespace tarvel::live
