// One simulated run of the fixed-stake two-dozen bet.
#pragma once

#include <Python.h>

#include "strategy/tarvel.hpp"

namespace tarvel::estimation {

// What a run found: whether it ended at or above the goal, and after how
// many spins.
struct Outcome {
    bool reached_goal = false;
    unsigned long long spins = 0;
};

// Plays one run of the four amounts (borrowed from the caller's arguments)
// to its end, the spins drawn from Percentages.spin_wheel and classified by
// get_dozen as they are at each spin; raises what the plain loop raises.
Outcome simulate(Handle base_unit, Handle initial_balance, Handle goal, Handle max_loss);

// The simulator's answers, "yes" and "no" (borrowed, kept for the process).
PyObject* answer(bool reached_goal);

}  // namespace tarvel::estimation
