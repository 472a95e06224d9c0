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

// for _ in range(count()): step(), so that a count that is no whole number
// fails as range() fails. range is looked up before count() is made, as the
// interpreted call looks its callee up before its argument.
template <class Count, class Step>
void repeat(Count&& count, Step&& step)
{
    Ref counting = common::builtin(common::names::range);
    Ref times = common::call(counting, count());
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
        Ref measure = common::builtin(common::names::len);
        const bool own_length = common::is_interpreter_builtin(measure.get(), common::names::len);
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
    Ref plan = host_operation(names::optimize_bet_placement);
    return common::call(plan, a.casino, a.table, a.currency, common::integer(2), amount::round2(run.bet_amount),
                        a.version);
}

// Kestrune.click_at_base_unit(casino, table, currency, unit(), balance, initial_balance, version)
template <class Unit>
void select_chip(const RunState& run, Unit&& unit)
{
    const RunArguments& a = run.args;
    Ref select = host_operation(names::click_at_base_unit);
    common::call(select, a.casino, a.table, a.currency, unit(), run.balance, a.initial_balance, a.version);
}

// Kestrune.click_on_twelve(casino, table, dozens[which]); time.sleep(0.01)
void lay_on_dozen(const RunState& run, long which)
{
    Ref lay = host_operation(names::click_on_twelve);
    common::call(lay, run.args.casino, run.args.table, common::item(run.dozens, which));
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
    Ref combine = host_operation(names::find_best_combination);
    Ref unit_counts_dict =
        common::call(combine, a.casino, a.table, a.currency, rules::stake_per_dozen(run.bet_amount), a.version);
    Ref entries = common::call_method(unit_counts_dict, names::items);
    Ref iterator = check(PyObject_GetIter(entries.get()));
    while (Ref entry = Ref::steal(PyIter_Next(iterator.get()))) {
        auto [base_unit_1, count] = common::unpack<2>(entry);
        const Handle unit = base_unit_1, times = count;  // named: clang before 16 cannot capture a structured binding
        select_chip(run, [&] { return unit; });
        repeat([&] { return times; }, [&] { lay_on_both_dozens(run); });
    }
    if (PyErr_Occurred()) common::throw_python_error();
}

void press_double(const RunState& run)
{
    const RunArguments& a = run.args;
    if (common::equal(a.casino, names::str_Stake_us)) wait(0.5);
    host(names::click_at_double, a.casino, a.table, a.initial_balance, a.version);
    wait(0.5);
}

// bets[i] and doubles[i] are read where the interpreted loop reads them:
// each once for its test against 0 and once more where a position that is
// not 0 is used. Each read may run code (a subclass's __getitem__, the
// position's __index__, a comparison that changes the list in between), so
// none is kept for the next.
void lay_chips_and_doublings(const RunState& run)
{
    Ref plan = plan_placement(run);  // the first answer only chose the method
    auto [planned_bets, planned_doubles] = common::unpack<2>(plan);
    const Handle bets = planned_bets, doubles = planned_doubles;  // named, as above
    Ref zero = common::integer(0);
    for (Positions positions(bets); Ref position = positions.next();) {
        auto at = [&](Handle sequence) { return check(PyObject_GetItem(sequence, position.get())); };
        if (common::not_equal(at(bets), zero)) {
            select_chip(run, [&] { return at(bets); });
            wait(0.01);
            lay_on_both_dozens(run);
        }
        if (common::not_equal(at(doubles), zero)) repeat([&] { return at(doubles); }, [&] { press_double(run); });
    }
}

}  // namespace

void place_stake(RunState& run)
{
    if (common::equal(plan_placement(run), names::str_Old_way)) lay_chip_counts(run);
    else lay_chips_and_doublings(run);
}

}  // namespace tarvel::live
