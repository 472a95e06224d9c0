// A due pause, taken just before the next stake.
//
//     click = True
//     base_units_available = Kestrune.get_base_units(casino, table, currency)
//     Kestrune.click_at_base_unit(casino, table, currency, min(base_units_available),
//                                 balance, initial_balance, version)
//     if liveStats:
//         for i in range(pause_time * 60):
//             if casino != "Stake_us" and table != "Instant Roulette":
//                 light = Kestrune.is_light(casino, table)     # one look per tick
//                 if light and click:
//                     if i > 300:
//                         Kestrune.click_on_black(casino, table); time.sleep(0.2)
//                         Kestrune.click_at_undo(casino, table, balance, initial_balance)
//                     click = False
//                 elif not light:
//                     click = True
//             minutes, seconds = divmod(pause_time * 60 - i, 60)
//             publish(f"Pause: {minutes:02d}:{seconds:02d}", spins, balances, bet_amount)
//             time.sleep(0.8)
//         publish("Tarvel", spins, balances, bet_amount)
//     if table != "Instant Roulette" and table != "Orvane Simulator":
//         if Kestrune.bet_time_closed(casino, table):
//             results, first_round = [], True
//             if Kestrune.can_I_bet(casino, table):
//                 dozens, first_round, results = bet_on_dozens(casino, table, option, results, first_round)
//     Kestrune.click_at(screen_width / 2, screen_height / 2); time.sleep(0.01)
//     Kestrune.click_at(screen_width / 2, screen_height / 2)
//     pause_now = False
//
// publish is the window's update written out in place, as in live_run.cpp.
// The keep-alive chip touches the table at most once per stretch of light
// ticks, and only after the first 300 ticks, so that a long pause shows the
// table some activity without a bet standing.

#include "strategy/amounts/amount.hpp"
#include "strategy/host_calls.hpp"
#include "strategy/live/live_run_state.hpp"
#include "common/unpacking.hpp"

namespace tarvel::live {
namespace {

using common::check;
using common::not_equal;

constexpr long quiet_ticks = 300;  // no keep-alive click up to this tick

void select_smallest_chip(RunState& run)
{
    const RunArguments& a = run.args;
    Ref base_units_available = host(names::get_base_units, a.casino, a.table, a.currency);
    Ref select = host_operation(names::click_at_base_unit);
    Ref smallest = common::call(common::builtin(common::names::str_min), base_units_available);
    common::call(select, a.casino, a.table, a.currency, smallest, run.balance, a.initial_balance, a.version);
}

// The answer is tested for truth where each branch tests it: once when it
// is true and click is set, and again by the second branch otherwise, whose
// own answer decides.
void keep_alive_tick(RunState& run, Handle tick, bool& click)
{
    const RunArguments& a = run.args;
    Ref light = host(names::is_light, a.casino, a.table);
    if (common::truth(light) && click) {
        if (common::compare(tick, common::integer(quiet_ticks), Py_GT)) {
            host(names::click_on_black, a.casino, a.table);
            wait(0.2);
            host(names::click_at_undo, a.casino, a.table, run.balance, a.initial_balance);
        }
        click = false;
    } else if (!common::truth(light)) {
        click = true;
    }
}

// f"Pause: {minutes:02d}:{seconds:02d}"
Ref countdown_title(Handle minutes, Handle seconds)
{
    Ref minutes_text = check(PyObject_Format(minutes, names::str_02d.get()));
    Ref seconds_text = check(PyObject_Format(seconds, names::str_02d.get()));
    return check(PyUnicode_FromFormat("Pause: %U:%U", minutes_text.get(), seconds_text.get()));
}

// The ticks are the interpreter's integers, as range() gives them, and the
// time left is worked out with them at every tick, so that a pause of any
// whole number of minutes counts down, however many ticks it has.
void count_down(RunState& run, bool& click)
{
    const RunArguments& a = run.args;
    Ref sixty = common::integer(60);
    // range() gives the interpreter's error for a length that is no whole number.
    Ref make_range = common::builtin(common::names::range);
    Ref ticks_range = common::call(make_range, amount::multiply(run.pause_time, sixty));
    Ref ticks = check(PyObject_GetIter(ticks_range.get()));
    while (Ref tick = Ref::steal(PyIter_Next(ticks.get()))) {
        if (not_equal(a.casino, names::str_Stake_us) && not_equal(a.table, names::str_Instant_Roulette)) {
            keep_alive_tick(run, tick, click);
        }
        Ref divide = common::builtin(names::divmod);
        Ref seconds_left = amount::subtract(amount::multiply(run.pause_time, sixty), tick);
        auto [minutes, seconds] = common::unpack<2>(common::call(divide, seconds_left, sixty));
        // publish written out in place: update_graph is read before the
        // title's __format__ calls run.
        Handle window = statistics_window(run);
        Ref update = common::get_attribute(window, names::update_graph);
        common::call(update, countdown_title(minutes, seconds), run.spins, run.balances, run.bet_amount);
        common::call_method(window, names::keep_alive);
        wait(0.8);
    }
    if (PyErr_Occurred()) common::throw_python_error();
    publish(statistics_window(run), names::str_Tarvel, run.spins, run.balances, run.bet_amount);
}

// After a pause whose betting window has closed, the history no longer
// joins the table's: it starts again empty and is seeded anew.
void resynchronise(RunState& run)
{
    const RunArguments& a = run.args;
    if (!not_equal(a.table, names::str_Instant_Roulette) || !not_equal(a.table, names::str_Orvane_Simulator)) return;
    if (!host_says(names::bet_time_closed, a.casino, a.table)) return;
    run.results = check(PyList_New(0));
    run.first_round = Ref::borrow(Py_True);
    if (host_says(names::can_I_bet, a.casino, a.table)) choose_dozens(run);
}

void click_screen_centre(const RunState& run)
{
    Ref click = host_operation(names::click_at);
    Ref two = common::integer(2);
    Ref x = amount::true_divide(run.screen_width, two);
    Ref y = amount::true_divide(run.screen_height, two);
    common::call(click, x, y);
}

}  // namespace

void take_pause(RunState& run)
{
    bool click = true;
    select_smallest_chip(run);
    if (live_stats(run)) count_down(run, click);
    resynchronise(run);
    click_screen_centre(run);
    wait(0.01);
    click_screen_centre(run);
    run.pause_now = false;
}

}  // namespace tarvel::live
