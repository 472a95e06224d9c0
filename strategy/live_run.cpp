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
//                         if round(balance - bet_amount, 2) == balance:
//                             raise ValueError(...)  # no loss would reach the floor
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
// A stake after a pause whose resynchronisation left the history unseeded is
// skipped: its spin is never counted, so staking it would let the tracked
// balance drift from the table's.

#include <array>

#include "amount.hpp"
#include "bet_selection.hpp"
#include "host_calls.hpp"
#include "live_run_state.hpp"
#include "module_calls.hpp"
#include "statistics_feed.hpp"
#include "unpacking.hpp"

namespace tarvel {
namespace live {
namespace {

using common::check;
using common::check_status;
using common::truth;

Ref new_list() { return check(PyList_New(0)); }

Ref list_of_one(PyObject* value)
{
    Ref list = new_list();
    common::append_to(list.get(), value);
    return list;
}

// ---- start-up -------------------------------------------------------------------

Ref stake_per_spin(PyObject* base_unit)
{
    Ref two = amount::integer(2);
    Ref doubled = amount::multiply(two.get(), base_unit);
    Ref bet_amount = amount::round2(doubled.get());
    Ref zero = amount::integer(0);
    if (!amount::greater(bet_amount.get(), zero.get())) {
        PyErr_Format(PyExc_ValueError, "base_unit %R gives a stake per spin of %R; it must be greater than 0",
                     base_unit, bet_amount.get());
        common::throw_python_error();
    }
    return bet_amount;
}

void take_settings(RunState& run)
{
    Ref number = Ref::borrow(run.args.number);
    Ref zero = amount::integer(0);
    if (amount::equal(number.get(), zero.get())) number = settings_from_file();
    run.pause = item(number.get(), 0);
    run.pause_time = item(number.get(), 1);
    run.option = item(number.get(), 2);
}

void read_screen_size(RunState& run)
{
    static Name pyautogui_module{"pyautogui"}, size{"size"};
    Ref screen = global(pyautogui_module);
    Ref answer = common::call_method(screen.get(), size);
    auto [width, height] = unpack<2>(answer.get());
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
    static Name live_graph_module{"Live_Graph"}, live_graph_class{"LiveGraph"};
    static Name title{"Live Stats"}, icon{"assets/Kestrune_logo.ico"};
    Ref module = global(live_graph_module);
    Ref make = common::get_attribute(module.get(), live_graph_class);
    run.live_graph = common::call(make.get(), title.get(), names::strategy_name.get(), icon.get(),
                                  run.args.initial_balance);
    Ref first_spins = list_of_one(amount::integer(0).get());
    Ref first_balances = list_of_one(run.args.initial_balance);
    Ref no_stake = amount::integer(0);
    publish(run.live_graph.get(), names::strategy_name.get(), first_spins.get(), first_balances.get(), no_stake.get());
}

void start_up(RunState& run)
{
    const RunArguments& a = run.args;
    run.bet_amount = stake_per_spin(a.base_unit);
    run.start = clock_time();
    take_settings(run);
    require_known_option(run.option.get());
    read_screen_size(run);
    run.balance = amount::round2(a.initial_balance);
    Ref limits = host(names::max_bets, a.casino, a.table);
    run.max_dozen = item(limits.get(), 5);
    run.first_round = Ref::borrow(Py_True);
    run.pause_now = false;
    run.results = new_list();
    run.spin = 1;
    run.spins = new_list();
    run.balances = new_list();
    wait_for_table(run);
    run.live_stats = truth(a.liveStats);
    if (run.live_stats) open_window(run);
}

// ---- the betting loop -------------------------------------------------------------

bool may_play(const RunState& run)
{
    const RunArguments& a = run.args;
    Ref floor = amount::subtract(a.initial_balance, a.max_loss);
    Ref lowest_to_stake = amount::add(floor.get(), run.bet_amount.get());
    if (!amount::greater_equal(run.balance.get(), lowest_to_stake.get())) return false;
    Ref target = amount::add(a.initial_balance, a.goal);
    if (!amount::less(run.balance.get(), target.get())) return false;
    Ref per_dozen = stake_per_dozen(run);
    return amount::less_equal(per_dozen.get(), run.max_dozen.get());
}

// Far from zero a float cannot hold the change of one stake. A balance that
// a lost stake leaves as it was can never fall to the stop-loss floor, and
// the run would go on betting past it: the stake is refused before it is laid.
void require_stake_moves_balance(const RunState& run, PyObject* balance_after_stake)
{
    if (!amount::equal(balance_after_stake, run.balance.get())) return;
    PyErr_Format(PyExc_ValueError,
                 "base_unit %R gives a stake per spin of %R, too small to move a balance near initial_balance %R",
                 run.args.base_unit, run.bet_amount.get(), run.args.initial_balance);
    common::throw_python_error();
}

void select_and_stake(RunState& run)
{
    add_sample(run);
    if (run.live_stats) publish_progress(run);
    select_dozens(run);
    static Name print{"print"};
    common::call(global(print).get(), run.results.get());
    if (truth(run.first_round.get())) return;
    if (run.pause_now) {
        take_pause(run);
        if (truth(run.first_round.get())) return;
    }
    Ref staked = amount::subtract(run.balance.get(), run.bet_amount.get());
    Ref balance_after_stake = amount::round2(staked.get());
    require_stake_moves_balance(run, balance_after_stake.get());
    place_stake(run);
    run.balance = balance_after_stake;
}

void settle(RunState& run)
{
    ++run.spin;
    Ref dozen = call_get_dozen(run.result.get());
    common::append_to(run.results.get(), dozen.get());
    Ref winning_dozen = call_get_dozen(run.result.get());
    if (check_status(PySequence_Contains(run.dozens.get(), winning_dozen.get())) != 0) {
        Ref three = amount::integer(3), two = amount::integer(2);
        Ref returned = amount::multiply(three.get(), run.bet_amount.get());
        Ref payout = amount::true_divide(returned.get(), two.get());
        Ref won = amount::add(run.balance.get(), payout.get());
        run.balance = amount::round2(won.get());
    }
    Ref zero = amount::integer(0);
    if (amount::compare(run.pause.get(), zero.get(), Py_NE)) {
        Ref counted = check(PyLong_FromLongLong(run.spin - 1));
        Ref remainder = check(PyNumber_Remainder(counted.get(), run.pause.get()));
        Ref rounded = amount::round2(remainder.get());
        if (amount::equal(rounded.get(), zero.get())) run.pause_now = true;
    }
}

void play_pass(RunState& run)
{
    PyObject* casino = run.args.casino;
    PyObject* table = run.args.table;
    if (host_says(names::can_I_bet, casino, table)) select_and_stake(run);
    wait_whole(1);
    if (host_says(names::bet_time_closed, casino, table) && host_says(names::can_I_bet, casino, table)) {
        Ref newest = amount::integer(1);
        run.result = host(names::result_check, casino, table, newest.get());
        if (!truth(run.first_round.get())) settle(run);
    }
}

void run_live(const RunArguments& arguments)
{
    RunState run{arguments};
    start_up(run);
    while (may_play(run)) play_pass(run);
    finish_run(run);
}

const char* const parameters[] = {"casino",  "table",    "currency", "base_unit", "initial_balance", "goal",
                                  "max_loss", "number",  "to_addr",  "version",   "liveStats"};
const common::Signature signature{"Tarvel_Strategy", parameters, 11, 11};

}  // namespace

// ---- pieces shared with the other steps ---------------------------------------------

void select_dozens(RunState& run)
{
    Ref answer = call_bet_on_dozens(run.args.casino, run.args.table, run.option.get(), run.results.get(),
                                    run.first_round.get());
    auto [dozens, first_round, results] = unpack<3>(answer.get());
    run.dozens = dozens;
    run.first_round = first_round;
    run.results = results;
}

void add_sample(RunState& run)
{
    Ref counted = check(PyLong_FromLongLong(run.spin - 1));
    common::append_to(run.spins.get(), counted.get());
    common::append_to(run.balances.get(), run.balance.get());
}

void publish_progress(const RunState& run)
{
    Ref stake = amount::round2(run.bet_amount.get());
    publish(run.live_graph.get(), names::strategy_name.get(), run.spins.get(), run.balances.get(), stake.get());
}

Ref stake_per_dozen(const RunState& run)
{
    Ref two = amount::integer(2);
    Ref half = amount::true_divide(run.bet_amount.get(), two.get());
    return amount::round2(half.get());
}

Ref item(PyObject* value, long index)
{
    Ref where = amount::integer(index);
    return check(PyObject_GetItem(value, where.get()));
}


}  // namespace live

// ---- entry point ---------------------------------------------------------------

PyObject* Tarvel_Strategy(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    static const common::TracebackSite site{"Tarvel.Tarvel_Strategy", "strategy/live_run.cpp", __LINE__};
    return common::guarded_call(site, [&] {
        std::array<PyObject*, 11> given{};  // borrowed
        common::parse_arguments(live::signature, args, nargs, kwnames, given.data());
        const live::RunArguments arguments{given[0], given[1], given[2], given[3], given[4], given[5],
                                           given[6], given[7], given[8], given[9], given[10]};
        live::run_live(arguments);
        return Ref::borrow(Py_None);
    });
}

}  // namespace tarvel
