// One simulated run of the fixed-stake two-dozen bet, shared by the
// simulator's entry point and by the success percentage, which plays the
// module's own simulator without a call through the interpreter.
#pragma once

#include <Python.h>

#include <array>

#include "tarvel.hpp"

namespace tarvel::simulation {

// The four amounts of a run, borrowed from the caller's arguments, with their
// machine form when every one has an exact one (see machine_amount.hpp).
// Ints and floats cannot change, so the form holds for every run of a call.
class Run {
public:
    Run(PyObject* base_unit, PyObject* initial_balance, PyObject* goal, PyObject* max_loss) noexcept;

    // Plays the run; true when it ended at or above the goal.
    bool reaches_goal() const;

    // The same, failing exactly as a call of the module's own Tarvel_Simulator
    // fails: its traceback entry is added before the error goes on.
    bool reaches_goal_as_own_call() const;

    // base_unit, initial_balance, goal, max_loss, for calling a replacement.
    const std::array<PyObject*, 4>& amounts() const noexcept { return amounts_; }

private:
    bool reaches_goal_on_objects() const;
    bool reaches_goal_on_doubles() const;

    std::array<PyObject*, 4> amounts_;
    std::array<double, 4> machine_{};
    bool on_doubles_ = false;
};

// The simulator's answers, "yes" and "no" (borrowed, kept for the process).
PyObject* answer(bool reached_goal);

}  // namespace tarvel::simulation
