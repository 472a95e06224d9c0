"""The estimators under a failing spin draw: Percentages.spin_wheel raises
at its k-th call. The very exception object leaves the entry point, with
the entry point's traceback entry once (and the simulator's where the
simulator was entered); no spin is drawn after it; and the arguments, the
chips list the host handed over and the printed lines hold no reference
the estimator took."""

import builtins
import types
from fractions import Fraction

import pytest

import Tarvel
from figures import record_figure
from module_texts import PROBABILITY_NOTICE
from refcounts import changed_counts, counts, extra_references
from scripted_run import fresh_text
from tracebacks import traceback_names


class SpinFailure(Exception):
    pass


class Wheel:
    """A reproducible single-zero wheel (a linear congruential sequence) that
    raises at call `fail_at` (0-based)."""

    def __init__(self, fail_at=None):
        self.spins = 0
        self.state = 12345
        self.fail_at = fail_at
        self.failure = SpinFailure(f"spin {fail_at} failed")
        self.module = types.ModuleType("Percentages")
        self.module.spin_wheel = self.spin_wheel

    def spin_wheel(self):
        spin = self.spins
        self.spins += 1
        if spin == self.fail_at:
            raise self.failure
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 16) % 37


def play(monkeypatch, fail_at, call):
    wheel = Wheel(fail_at)
    monkeypatch.setattr(Tarvel, "Percentages", wheel.module)
    try:
        answer = call()
    except BaseException as error:      # noqa: B036 - whatever leaves is checked
        return wheel, error
    return wheel, answer


def simulator_amounts(kind):
    """base_unit, initial_balance, goal, max_loss: floats on the machine path,
    Fractions on the interpreter's number protocol."""
    if kind == "float":
        return dict(base_unit=float("1"), initial_balance=float("10"), goal=float("6"), max_loss=float("8"))
    return dict(base_unit=Fraction(1), initial_balance=Fraction(10), goal=Fraction(6), max_loss=Fraction(8))


def check_fault(wheel, outcome, k, entries, problems):
    at = f"spin {k}"
    if outcome is not wheel.failure:
        problems.append(f"{at}: {outcome!r} instead of the spin draw's exception")
        return
    names = traceback_names(outcome)
    outcome.__traceback__ = None
    for entry, times in entries.items():
        if names.count(entry) != times:
            problems.append(f"{at}: traceback entries {names}")
    if wheel.spins != k + 1:
        problems.append(f"{at}: {wheel.spins - k - 1} spins drawn after the fault")


def check_fault_points(monkeypatch, points, call, given, entries, after_each=lambda: None):
    """Plays `call` once with the spin draw failing at each of `points`; every
    problem found (see check_fault; the arguments' reference counts moved;
    what `after_each` reports after a play) fails the test at the end, the
    first 20 listed."""
    problems = []
    for k in points:
        before = counts(given)
        wheel, outcome = play(monkeypatch, k, call)
        check_fault(wheel, outcome, k, entries, problems)
        reported = after_each()
        if reported:
            problems.append(f"spin {k}: {reported}")
        changed = changed_counts(given, before)
        if changed:
            problems.append(f"spin {k}: argument reference counts moved: {changed}")
    assert not problems, "\n".join(problems[:20])


@pytest.mark.parametrize("kind", ["float", "Fraction"])
def test_a_failing_spin_ends_a_simulated_run_at_once(monkeypatch, kind):
    given = simulator_amounts(kind)
    clean, answer = play(monkeypatch, None, lambda: Tarvel.Tarvel_Simulator(**given))
    assert answer in ("yes", "no") and clean.spins > 10
    check_fault_points(monkeypatch, range(clean.spins), lambda: Tarvel.Tarvel_Simulator(**given), given,
                       {"Tarvel.Tarvel_Simulator": 1})
    record_figure("simulator fault points", clean.spins, kind)


def sampled(total, edge, stride, boundaries=()):
    """Fault points: every spin of the first and last `edge` spins and
    around each boundary, a stride in between (the estimators play the same
    simulated run each time; every spin costs a whole run up to it)."""
    points = {*range(min(edge, total)), *range(edge, total, stride), *range(max(0, total - edge), total)}
    for boundary in boundaries:
        points.update(range(max(0, boundary - edge), min(total, boundary + edge)))
    return sorted(points)


def test_a_failing_spin_ends_a_success_estimate_at_once(monkeypatch):
    # Exactly one spin per simulated run: 10000 spins, 10000 runs.
    given = dict(base_unit=float("1"), initial_balance=float("10"), goal=float("1"), max_loss=float("2"),
                 username=fresh_text("play", "er"), already_checked=Falsy())
    printed = []
    monkeypatch.setattr(builtins, "print", lambda *args: printed.append(args))
    clean, answer = play(monkeypatch, None, lambda: Tarvel.Tarvel_Percentage(**given))
    assert isinstance(answer, float) and 0.0 < answer < 100.0 and clean.spins == 10000
    points = sampled(clean.spins, edge=32, stride=97)

    def printed_once():
        lines = printed[:]
        printed.clear()
        if lines != [(PROBABILITY_NOTICE,)]:
            return f"printed {lines}"
        return None

    printed.clear()
    check_fault_points(monkeypatch, points, lambda: Tarvel.Tarvel_Percentage(**given), given,
                       {"Tarvel.Tarvel_Percentage": 1, "Tarvel.Tarvel_Simulator": 1}, after_each=printed_once)
    record_figure("success-percentage fault points", len(points), f"of {clean.spins} spins")


class Falsy:
    def __bool__(self):
        return False


def test_a_failing_spin_or_chip_lookup_ends_the_base_unit_search_at_once(monkeypatch):
    # Chips 2.0 and 2 each give one spin per simulated run; 50 is not admissible.
    given = dict(casino=fresh_text("Orvane"), table=fresh_text("Orvane ", "Simulator"),
                 currency=fresh_text("US", "D"), initial_balance=float("10"), goal=float("2"),
                 max_loss=float("4"), username=fresh_text("play", "er"))
    chips = {"list": [float("2"), 2, float("50")]}
    lookups = []

    def get_base_units(casino, table, currency):
        lookups.append(1)
        return chips["list"]

    monkeypatch.setattr(Tarvel, "Kestrune", types.SimpleNamespace(get_base_units=get_base_units))
    monkeypatch.setattr(builtins, "print", lambda *args: None)
    clean, answer = play(monkeypatch, None, lambda: Tarvel.Tarvel_Optimal_Base_Unit(**given))
    assert answer[0] in chips["list"][:2] and clean.spins == 20000
    points = sampled(clean.spins, edge=12, stride=997, boundaries=[10000])

    def chips_released():
        held = extra_references(chips)
        return f"the chips list is still referenced: {held}" if held else None

    check_fault_points(monkeypatch, points, lambda: Tarvel.Tarvel_Optimal_Base_Unit(**given), given,
                       {"Tarvel.Tarvel_Optimal_Base_Unit": 1, "Tarvel.Tarvel_Percentage": 1,
                        "Tarvel.Tarvel_Simulator": 1}, after_each=chips_released)
    record_figure("optimal-base-unit fault points", len(points), f"of {clean.spins} spins")

    # The host's chip lookup itself failing.
    failure = LookupError("no chips for this table")

    def failing_lookup(casino, table, currency):
        raise failure

    monkeypatch.setattr(Tarvel, "Kestrune", types.SimpleNamespace(get_base_units=failing_lookup))
    wheel, outcome = play(monkeypatch, None, lambda: Tarvel.Tarvel_Optimal_Base_Unit(**given))
    assert outcome is failure and wheel.spins == 0
    assert traceback_names(outcome).count("Tarvel.Tarvel_Optimal_Base_Unit") == 1
