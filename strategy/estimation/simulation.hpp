// One simulated run of the fixed-stake two-dozen bet.
#pragma once

#include <Python.h>

#include <array>

#include "strategy/tarvel.hpp"

namespace tarvel::estimation {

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
    std::array<PyObject*, 4> amounts_;
    std::array<double, 4> doubles_{};
    bool on_doubles_ = false;
};

// The simulator's answers, "yes" and "no" (borrowed, kept for the process).
PyObject* answer(bool reached_goal);

}  // namespace tarvel::estimation
