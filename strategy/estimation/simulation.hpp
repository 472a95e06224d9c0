// One simulated run of the fixed-stake two-dozen bet.
#pragma once

#include <Python.h>

#include <array>

#include "strategy/tarvel.hpp"

namespace tarvel::simulation {

// The spins of one run (simulator.cpp).
class Wheel;

// The four amounts of a run, borrowed from the caller's arguments, with their
// exact double form when every one has one (see exact_double.hpp). Ints and
// floats cannot change, so the form holds for the whole run; it is played
// while the builtins' round is the interpreter's own, and a round replaced
// meanwhile takes over the rest of the run on objects.
class Run {
public:
    Run(Handle base_unit, Handle initial_balance, Handle goal, Handle max_loss) noexcept;

    // Plays the run; true when it ended at or above the goal.
    bool reaches_goal() const;

private:
    bool reaches_goal_on_objects() const;
    bool reaches_goal_on_doubles() const;
    // The rest of the run on objects, from the loop's test; first the
    // rounding of a win when `settle_win`.
    bool play_on_objects(Wheel& wheel, Ref balance, Handle bet_amount, bool settle_win) const;

    std::array<PyObject*, 4> amounts_;
    std::array<double, 4> doubles_{};
    bool on_doubles_ = false;
};

// The simulator's answers, "yes" and "no" (borrowed, kept for the process).
PyObject* answer(bool reached_goal);

}  // namespace tarvel::simulation
