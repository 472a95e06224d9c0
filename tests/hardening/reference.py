"""The module's pure functions and estimators written as plain Python, as
their sources describe them: what Tarvel must answer, or raise, for any
input. Host modules come in as arguments, so that both sides meet the same
scripted ones."""

import contextlib
import json
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "bench"))

import reference_estimators as estimators  # noqa: E402
from reference_estimators import get_dozen  # noqa: E402,F401


def last_two_hit(lst):
    collected = []
    for entry in reversed(lst):
        if entry == 0:
            continue
        if len(collected) == 2:
            break
        if not collected or entry != collected[-1]:
            collected.append(entry)
    return collected[::-1]


def last_two_losers(lst):
    for entry in reversed(lst):
        if entry != 0:
            losers = [1, 2, 3]
            losers.remove(entry)
            return losers
    return [1, 2, 3]


def two_and_last_one_hit(lst):
    found = [2]
    for entry in reversed(lst):
        if entry == 1 or entry == 3:
            found.append(entry)
            break
    return found


def two_and_last_one_non_hit(lst):
    found = [2]
    for entry in reversed(lst):
        if entry == 1:
            found.append(3)
            break
        elif entry == 3:
            found.append(1)
            break
    return found


def read_data_from_file(file_path):
    if os.stat(file_path).st_size == 0:
        return None
    with open(file_path) as file:
        return json.load(file)


def process_data(data):
    return data.get("pause"), data.get("mins"), data.get("options_Tarvel")


# ---- the estimators: the benchmark's rendering, fed the scripted hosts ---------------

@contextlib.contextmanager
def _hosts(percentages, kestrune=None, printed=None):
    """The rendering with these hosts, and its printed lines going to
    `printed` (a global `print` shadows the built-in there)."""
    saved = estimators.Percentages, estimators.Kestrune
    estimators.Percentages = percentages
    if kestrune is not None:
        estimators.Kestrune = kestrune
    if printed is not None:
        estimators.print = printed.append
    try:
        yield
    finally:
        estimators.Percentages, estimators.Kestrune = saved
        vars(estimators).pop("print", None)


def simulator(percentages, base_unit, initial_balance, goal, max_loss):
    with _hosts(percentages):
        return estimators.Tarvel_Simulator(base_unit, initial_balance, goal, max_loss)


def percentage(percentages, base_unit, initial_balance, goal, max_loss, username, already_checked=False,
               printed=None):
    with _hosts(percentages, printed=printed):
        return estimators.Tarvel_Percentage(base_unit, initial_balance, goal, max_loss, username, already_checked)


def optimal_base_unit(percentages, kestrune, casino, table, currency, initial_balance, goal, max_loss, username,
                      printed):
    with _hosts(percentages, kestrune, printed):
        return estimators.Tarvel_Optimal_Base_Unit(casino, table, currency, initial_balance, goal, max_loss, username)
