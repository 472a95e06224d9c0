// What the live run's steps share: the choice of dozens, the statistics
// samples and the statistics window's feed.
//
//     dozens, first_round, results = bet_on_dozens(casino, table, option, results, first_round)
//     spins.append(spin - 1); balances.append(balance)
//     live_graph.update_graph(title, spins, balances, stake); live_graph.keep_alive()

#include "strategy/live/live_run_state.hpp"

#include "common/unpacking.hpp"
#include "strategy/amounts/amount.hpp"
#include "strategy/names.hpp"

namespace tarvel::live {

using common::check;
using Objects = amount::ObjectArithmetic;

void choose_dozens(RunState& run)
{
    auto [dozens, first_round, results] = common::unpack<3>(common::call(
        global(names::bet_on_dozens), run.args.casino, run.args.table, run.option, run.results, run.first_round));
    run.dozens = dozens;
    run.first_round = first_round;
    run.results = results;
}

// Both lists are the run's own.
void add_sample(RunState& run)
{
    common::check_status(PyList_Append(run.spins.get(), check(PyLong_FromLongLong(run.spins_counted)).get()));
    common::check_status(PyList_Append(run.balances.get(), run.balance.get()));
}

bool live_stats(const RunState& run) { return common::truth(run.args.liveStats); }

Handle statistics_window(const RunState& run)
{
    if (!run.live_graph) {
        PyErr_SetString(PyExc_UnboundLocalError,
                        "cannot access local variable 'live_graph' where it is not associated with a value");
        common::throw_python_error();
    }
    return run.live_graph;
}

void publish(Handle window, Handle title, Handle spins, Handle balances, Handle stake)
{
    common::call_method(window, names::update_graph, title, spins, balances, stake);
    common::call_method(window, names::keep_alive);
}

// The window and its update_graph are read before the stake is rounded, as
// live_graph.update_graph(..., round(bet_amount, 2)) reads them: a replaced
// round runs after the method is found.
void publish_progress(const RunState& run)
{
    Handle window = statistics_window(run);
    Ref update = common::get_attribute(window, names::update_graph);
    common::call(update, names::str_Tarvel, run.spins, run.balances, Objects::round2(run.bet_amount));
    common::call_method(window, names::keep_alive);
}

}  // namespace tarvel::live
