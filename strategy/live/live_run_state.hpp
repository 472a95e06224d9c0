// The state of one live run, shared by its steps: start-up and the betting
// loop (live_run.cpp), the settings file (settings_wait.cpp, with the
// settings made of it in run_settings.cpp), the stake (stake_placement.cpp),
// the pause (pause.cpp) and the end (run_end.cpp); what they share besides
// is in live_run_state.cpp.
#pragma once

#include <Python.h>

#include "strategy/tarvel.hpp"

namespace tarvel::live {

// Tarvel_Strategy's parameters, borrowed from the call for its length.
struct RunArguments {
    PyObject* casino;
    PyObject* table;
    PyObject* currency;
    PyObject* base_unit;
    PyObject* initial_balance;
    PyObject* goal;
    PyObject* max_loss;
    PyObject* number;
    PyObject* to_addr;
    PyObject* version;
    PyObject* liveStats;
};

// The run's variables. Amounts and the values the host or bet_on_dozens
// hand back stay interpreter objects, so that they keep their types and the
// run passes on exactly what it was given.
struct RunState {
    explicit RunState(const RunArguments& arguments) : args(arguments) {}

    const RunArguments& args;

    Ref start;                     // time.time() at entry
    Ref bet_amount;                // round(2 * base_unit, 2), fixed for the run
    Ref pause, pause_time, option;  // the settings triple
    Ref screen_width, screen_height;
    Ref balance;                   // tracked by the run, never read off the table
    Ref max_dozen;                 // the table's largest stake on one dozen
    Ref first_round;               // tested for truth; handed back to bet_on_dozens as it came
    bool pause_now = false;
    Ref results;                   // the history; replaced by what bet_on_dozens returns
    long long spins_counted = 0;   // spins settled so far
    Ref spins, balances;           // statistics samples, always of equal length
    Ref dozens;                    // the pair backed at the current spin
    Ref result;                    // the last winning number read
    Ref live_graph;                // the statistics window; unset until start-up makes it
};

// ---- shared by the steps (live_run_state.cpp) -----------------------------------

// dozens, first_round, results = bet_on_dozens(casino, table, option, results, first_round)
void choose_dozens(RunState& run);

// spins.append(spins_counted); balances.append(balance)
void add_sample(RunState& run);

// `if liveStats:`: the truth of liveStats, tested anew wherever the run
// asks, so that an object whose truth changes is obeyed at each place.
bool live_stats(const RunState& run);

// live_graph, or the UnboundLocalError of interpreted code when start-up
// found liveStats false and never made the window.
Handle statistics_window(const RunState& run);

// window.update_graph(title, spins, balances, stake), then at once
// window.keep_alive(): the run owns the only thread, so the window handles
// its events only when the run lets it. The lists are handed on as they are.
void publish(Handle window, Handle title, Handle spins, Handle balances, Handle stake);

// The window's regular update: title "Tarvel", stake round(bet_amount, 2).
void publish_progress(const RunState& run);

// ---- steps, one file each -----------------------------------------------------

// The settings triple from the run settings file, waiting until the host
// has written settings there (settings_wait.cpp).
Ref settings_from_file();

// The run-settings triple [pause, pause_time, option] from the parsed
// settings `data`, as a new list (run_settings.cpp):
//
//     first = process_data(data)[0]
//     pause = 0 if is_no_pause_value(first) else int(first)    # the built-in int
//     pause_time = int(process_data(data)[1]) if pause != 0 else 0
//     option = process_data(data)[2]
//
// process_data is looked up in the module namespace and called once per
// element it gives (the second element only when pause is not 0). The option
// is handed on unchecked. Throws PythonError with the interpreter's
// conversion error.
Ref run_settings_from(Handle data);

// The stake of bet_amount laid on the two dozens as chips (stake_placement.cpp).
void place_stake(RunState& run);

// A due pause, from the smallest chip to the screen-centre clicks; it may
// resynchronise the history with the table (pause.cpp).
void take_pause(RunState& run);

// The last sample, the outcome, the records and the report (run_end.cpp).
void finish_run(RunState& run);

}  // namespace tarvel::live
