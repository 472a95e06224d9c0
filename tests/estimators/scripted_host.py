"""Scripted host modules for the estimators' tests, and what their
exceptions carry."""

import types
from tracebacks import traceback_names as entry_names  # noqa: F401  (for the estimator tests)


class ScriptedWheel:
    """A Percentages module whose spin_wheel hands out the given numbers in
    turn (StopIteration once they run out) and counts the draws."""

    def __init__(self, numbers, name="Percentages"):
        self.module = types.ModuleType(name)
        self.drawn = 0
        upcoming = iter(numbers)

        def spin_wheel():
            self.drawn += 1
            return next(upcoming)

        self.module.spin_wheel = spin_wheel


def table_of(*chips):
    """A Kestrune module whose get_base_units offers `chips` and records its calls."""
    kestrune = types.ModuleType("Kestrune")
    kestrune.calls = []

    def get_base_units(casino, table, currency):
        kestrune.calls.append((casino, table, currency))
        return list(chips)

    kestrune.get_base_units = get_base_units
    return kestrune
