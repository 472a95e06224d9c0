// The live betting run: entry, start-up and the betting loop.
//
//     def Tarvel_Strategy(casino, table, currency, base_unit, initial_balance, goal,
//                         max_loss, number, to_addr, version, liveStats):
//         bet_amount = round(2 * base_unit, 2)       # a stake that moves the balance
//         if not bet_amount > 0: raise ValueError(...)
//         start = time.time()
//         if number == 0: number = settings_from_file()
//         pause, pause_time, option = number[0], number[1], number[2]
//         require_known_option(option)               # before anything touches the table
//         screen_width, screen_height = pyautogui.size()
//         balance = round(initial_balance, 2)
//         max_dozen = Kestrune.max_bets(casino, table)[5]
//         first_round, pause_now, results, spin, spins, balances = True, False, [], 1, [], []
//         while Kestrune.is_light(casino, table):   # mute and speak once, on the first
//             Kestrune.mute(casino, table); Kestrune.speak_message()
//             time.sleep(7); Kestrune.speak_message()
//         if liveStats:
//             live_graph = Live_Graph.LiveGraph("Live Stats", "Tarvel", "assets/Kestrune_logo.ico", initial_balance)
//             publish("Tarvel", [0], [initial_balance], 0)
//         while (balance >= initial_balance - max_loss + bet_amount and balance < initial_balance + goal
//                and round(bet_amount / 2, 2) <= max_dozen):
//             if Kestrune.can_I_bet(casino, table):
//                 spins.append(spin - 1); balances.append(balance)
//                 if liveStats: publish("Tarvel", spins, balances, round(bet_amount, 2))
//                 dozens, first_round, results = bet_on_dozens(casino, table, option, results, first_round)
//                 print(results)
//                 if not first_round:
//                     if pause_now: take_pause()             # may unseed the history
//                     if not first_round:
//                         if cannot_move(balance, bet_amount):   # no loss would reach the floor
//                             raise ValueError(...)
//                         place_stake()
//                         balance = round(balance - bet_amount, 2)
//             time.sleep(1)
//             if Kestrune.bet_time_closed(casino, table) and Kestrune.can_I_bet(casino, table):
//                 result = Kestrune.result_check(casino, table, 1)
//                 if not first_round:
//                     spin = spin + 1
//                     results.append(get_dozen(result))
//                     if get_dozen(result) in dozens:
//                         balance = round(balance + 3 * bet_amount / 2, 2)
//                     if pause != 0 and round((spin - 1) % pause, 2) == 0: pause_now = True
//         finish_run()
//
// publish(title, spins, balances, stake) stands for
// live_graph.update_graph(title, spins, balances, stake); live_graph.keep_alive()
// written out in place, so live_graph is read before the arguments are made.
// Every `if liveStats:`, here, in the pause and at the end, tests liveStats
// anew. When start-up found it false, live_graph was never bound, and a
// later test that finds it true reaches the unbound variable: UnboundLocalError.
//
// cannot_move is a guard of the module's own, which the plain code would not
// have; it is made only where it is unseen, on the interpreter's own ints and
// floats, with their own rounding whatever round the builtins hold:
//
//     def cannot_move(balance, bet_amount):
//         if type(balance) not in (int, float) or type(bet_amount) not in (int, float):
//             return False                      # an amount's own arithmetic runs code
//         return (balance - bet_amount).__round__(2) == balance
//
// The first-spin flag is tested again before every stake, as the second
// `if not first_round:` does, so that a stake after a pause whose
// resynchronisation left the history unseeded is skipped: its spin is never
// counted, so staking it would let the tracked balance drift from the table's.

#include "common/entry_point.hpp"
#include "common/unpacking.hpp"
#include "strategy/amounts/amount.hpp"
#include "strategy/amounts/run_rules.hpp"
#include "strategy/host_calls.hpp"
#include "strategy/live/live_run_state.hpp"
#include "strategy/selection/bet_selection.hpp"

namespace tarvel::live {
namespace {

using common::check;
using common::check_status;
using common::truth;
using Objects = amount::ObjectArithmetic;

Ref new_list() { return check(PyList_New(0)); }

// ---- start-up -------------------------------------------------------------------

void take_settings(RunState& run)
{
    Ref number = Ref::borrow(run.args.number);
    if (common::equal(number, common::integer(0))) number = settings_from_file();
    run.pause = common::item(number, 0);
    run.pause_time = common::item(number, 1);
    run.option = common::item(number, 2);
}

void read_screen_size(RunState& run)
{
    auto [width, height] = common::unpack<2>(common::call_method(global(names::pyautogui), names::size));
    run.screen_width = width;
    run.screen_height = height;
}

// While the table shows its light state the run waits; the first time it
// mutes the table and speaks its two messages, seven seconds apart.
void wait_for_table(RunState& run)
{
    PyObject* casino = run.args.casino;
    PyObject* table = run.args.table;
    bool muted = false, spoken = false;
    while (host_says(names::is_light, casino, table)) {
        if (!muted) {
            host(names::mute, casino, table);
            muted = true;
        }
        if (!spoken) {
            host(names::speak_message);
            wait_whole(7);
            host(names::speak_message);
            spoken = true;
        }
    }
}

void open_window(RunState& run)
{
    Ref make = common::get_attribute(global(names::Live_Graph), names::LiveGraph);
    run.live_graph = common::call(make, names::str_Live_Stats, names::str_Tarvel, names::str_assets_Kestrune_logo_ico,
                                  run.args.initial_balance);
    Ref first_spins = common::list_of({common::integer(0)});
    Ref first_balances = common::list_of({run.args.initial_balance});
    publish(run.live_graph, names::str_Tarvel, first_spins, first_balances, common::integer(0));
}

void start_up(RunState& run)
{
    const RunArguments& a = run.args;
    run.bet_amount = rules::stake_per_spin(a.base_unit);
    run.start = clock_time();
    take_settings(run);
    selection::require_known_option(run.option);
    read_screen_size(run);
    run.balance = Objects::round2(a.initial_balance);
    run.max_dozen = common::item(host(names::max_bets, a.casino, a.table), 5);
    run.first_round = Ref::borrow(Py_True);
    run.pause_now = false;
    run.results = new_list();
    run.spins_counted = 0;
    run.spins = new_list();
    run.balances = new_list();
    wait_for_table(run);
    if (live_stats(run)) open_window(run);
}

// ---- the betting loop -------------------------------------------------------------

bool may_play(const RunState& run)
{
    const RunArguments& a = run.args;
    if (!rules::may_continue<Objects>(run.balance, a.initial_balance, a.goal, a.max_loss, run.bet_amount)) {
        return false;
    }
    return Objects::less_equal(rules::stake_per_dozen(run.bet_amount), run.max_dozen);
}

// ---- the stake that cannot move the balance -----------------------------------------

// The interpreter's own ints and floats: their arithmetic and comparisons run
// no code, so a check made of them is seen by nobody.
bool is_plain_amount(Handle value) { return PyLong_CheckExact(value.get()) || PyFloat_CheckExact(value.get()); }

// round(x, 2) of a plain amount as the interpreter's own round gives it, never
// the builtins' round, which a host may replace.
Ref own_round2(Ref x)
{
    if (!PyFloat_CheckExact(x.get())) return x;  // int.__round__(2) is the int itself
    double rounded = 0.0;
    if (amount::round2_fast(PyFloat_AS_DOUBLE(x.get()), rounded)) return check(PyFloat_FromDouble(rounded));
    return common::call_method(x, names::str___round__, common::integer(2));
}

// Far from zero a float cannot hold the change of one stake: a lost spin
// that leaves the balance as it was could never reach the stop-loss floor.
bool cannot_move(Handle balance, Handle stake)
{
    if (!is_plain_amount(balance) || !is_plain_amount(stake)) return false;
    return common::equal(own_round2(amount::subtract(balance, stake)), balance);
}

void select_and_stake(RunState& run)
{
    add_sample(run);
    if (live_stats(run)) publish_progress(run);
    choose_dozens(run);
    common::print_line(run.results);
    if (truth(run.first_round)) return;
    if (run.pause_now) take_pause(run);
    if (truth(run.first_round)) return;  // asked again, paused or not
    // Before the chips go down, so that such a stake is refused before it is laid.
    if (cannot_move(run.balance, run.bet_amount)) {
        rules::refuse_unmoved_balance(run.args.base_unit, run.bet_amount, run.args.initial_balance);
    }
    place_stake(run);
    run.balance = Objects::round2(Objects::subtract(run.balance, run.bet_amount));
}

// get_dozen(result), looked up at the call.
Ref dozen_of_result(const RunState& run)
{
    return common::call(global(names::get_dozen), run.result);
}

// results.append(get_dozen(result)): a history that is no list has its
// append read before get_dozen runs, as the interpreted call reads it.
void append_dozen(RunState& run)
{
    common::append_to(run.results, [&] { return dozen_of_result(run); });
}

void settle(RunState& run)
{
    ++run.spins_counted;
    append_dozen(run);
    if (check_status(PySequence_Contains(run.dozens.get(), dozen_of_result(run).get())) != 0) {
        run.balance = rules::balance_after_win<Objects>(run.balance, run.bet_amount);
    }
    Ref zero = common::integer(0);
    if (common::not_equal(run.pause, zero)) {
        Ref counted = check(PyLong_FromLongLong(run.spins_counted));
        Ref remainder = check(PyNumber_Remainder(counted.get(), run.pause.get()));
        if (common::equal(Objects::round2(remainder), zero)) run.pause_now = true;
    }
}

void play_pass(RunState& run)
{
    PyObject* casino = run.args.casino;
    PyObject* table = run.args.table;
    if (host_says(names::can_I_bet, casino, table)) select_and_stake(run);
    wait_whole(1);
    if (host_says(names::bet_time_closed, casino, table) && host_says(names::can_I_bet, casino, table)) {
        run.result = host(names::result_check, casino, table, common::integer(1));
        if (!truth(run.first_round)) settle(run);
    }
}

void run_live(const RunArguments& arguments)
{
    RunState run{arguments};
    start_up(run);
    while (may_play(run)) play_pass(run);
    finish_run(run);
}

}  // namespace

// ---- entry point ---------------------------------------------------------------

constexpr common::EntryPoint strategy_entry{
    "Tarvel.Tarvel_Strategy",
    {"casino", "table", "currency", "base_unit", "initial_balance", "goal", "max_loss", "number", "to_addr", "version",
     "liveStats"}};

PyObject* Tarvel_Strategy(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return strategy_entry.call(args, nargs, kwnames,
                               [](Handle casino, Handle table, Handle currency, Handle base_unit, Handle initial_balance,
                                  Handle goal, Handle max_loss, Handle number, Handle to_addr, Handle version,
                                  Handle liveStats) {
                                   run_live(RunArguments{casino, table, currency, base_unit, initial_balance, goal,
                                                         max_loss, number, to_addr, version, liveStats});
                                   return Ref::borrow(Py_None);
                               });
}

const char* const Tarvel_Strategy_text_signature = strategy_entry.text_signature();

}  // namespace tarvel::live
