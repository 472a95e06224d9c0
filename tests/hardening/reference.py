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


# ---- the bet selection, on the host modules of `host` ------------------------------------
# `host` carries Kestrune and time; the pattern functions and get_dozen are
# the ones above.

OPTIONS = {
    "FTW": (last_two_hit, True, [1, 3]),
    "FTTL": (last_two_losers, False, [1, 3]),
    "SDFTD": (two_and_last_one_hit, False, [2, 3]),
    "SDFLD": (two_and_last_one_non_hit, False, [2, 3]),
}


def require_known_option(option):
    if not isinstance(option, str) or option not in OPTIONS:
        raise ValueError(f"unknown option {option!r}: expected one of 'FTW', 'FTTL', 'SDFTD', 'SDFLD'")
    return OPTIONS[option]


def _fallback(keeps_single_dozen, pair, found):
    if keeps_single_dozen and len(found) == 1:
        seen = found[0]
        return [seen, 2 if seen == 1 else 1]
    return list(pair)


def _append(results, item):
    results.append(item)


def bet_on_dozens(host, casino, table, option, results, first_round):
    pattern, keeps_single_dozen, pair = require_known_option(option)
    if not first_round:
        found = pattern(results)
        dozens = [found[0], found[1]] if len(found) >= 2 else _fallback(keeps_single_dozen, pair, found)
        return dozens, False, results
    if casino == "Stake_us":
        result = host.Kestrune.result_check(casino, table, 1)
        _append(results, get_dozen(result))
        found = pattern(results)
        if len(found) == 2:
            return [found[0], found[1]], False, results
        return _fallback(keeps_single_dozen, pair, found), True, results
    for position in range(1, 14):
        host.time.sleep(0.5)
        result = host.Kestrune.result_check(casino, table, position)
        _append(results, get_dozen(result))
        found = pattern(results)
        if len(found) == 2:
            break
    dozens = [found[0], found[1]] if len(found) == 2 else _fallback(keeps_single_dozen, pair, found)
    return dozens, False, list(results)[::-1]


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


# ---- the installer's three operations ---------------------------------------------------

def _add_code(file_path, code_to_add, target_line, copied, printed):
    """The insertion with `copied` lines after the anchor copied in front of
    the text (0: the anchor's line break removed instead); printed lines go
    to `printed`."""
    try:
        with open(file_path, "r") as file:
            lines = file.readlines()
        new_lines = []
        code_added = False
        for i, line in enumerate(lines):
            new_lines.append(line)
            if not code_added and target_line in line:
                if copied == 0:
                    if line.endswith("\n"):
                        new_lines[-1] = line.rstrip("\n")
                elif i + copied < len(lines):
                    new_lines.extend(lines[i + 1:i + 1 + copied])
                new_lines.append(code_to_add)
                code_added = True
        if not code_added:
            printed.append(f"Target line '{target_line}' not found in file. Code not added.")
            return
        with open(file_path, "w") as file:
            for piece in new_lines:
                file.write(piece)
    except Exception as e:
        printed.append(f"An error occurred: {e}")


def add_code_after_line(file_path, code_to_add, target_line, printed):
    _add_code(file_path, code_to_add, target_line, 0, printed)


def add_code_after_two_lines(file_path, code_to_add, target_line, printed):
    _add_code(file_path, code_to_add, target_line, 1, printed)


def add_code_after_three_lines(file_path, code_to_add, target_line, printed):
    _add_code(file_path, code_to_add, target_line, 3, printed)
