"""What the comparisons of Tarvel with the plain-Python rendering on quick
runs share: the run's amounts, a Percentages of given spins, and a call's
outcome."""

import itertools
import types

# One spin a run: 10 - 2 = 8, then 8 + 3 = 11 reaches the goal.
QUICK = (1, 10, 1, 2)


def spins_of(numbers):
    return types.SimpleNamespace(spin_wheel=itertools.cycle(numbers).__next__)


def outcome(call):
    try:
        return call()
    except Exception as error:  # the same error on both sides
        return type(error), str(error)
