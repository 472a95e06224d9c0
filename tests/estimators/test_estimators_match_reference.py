"""Tarvel's estimators give what the plain-Python rendering gives, on the same
spins: the same answers, the same number of spins drawn, the same errors,
for every kind of number the host may pass."""

import random
import types
import warnings
from decimal import Decimal
from fractions import Fraction

import pytest
from hypothesis import HealthCheck, given, settings, strategies as st

import Tarvel
from module_texts import BASE_UNIT_NOTICE
from quick_runs import outcome
from scripted_host import table_of

try:  # numpy's scalars are numbers a host may well pass
    import numpy
except ImportError:
    numpy = None

# Spin results besides the wheel's 0 to 36: other numbers get_dozen must classify.
ODD_SPINS = [12.5, 24.0, 0.5, -1, 37, 36.0, Fraction(25), Fraction(49, 2), Decimal(13), True]
if numpy is not None:
    ODD_SPINS += [numpy.int64(7), numpy.float64(24.5)]


class SeededWheel:
    """An endless Percentages: the numbers of a seeded generator, counted."""

    def __init__(self, seed):
        self.module = types.ModuleType("Percentages")
        self.drawn = 0
        rng = random.Random(seed)

        def spin_wheel():
            self.drawn += 1
            if rng.random() < 0.05:
                return rng.choice(ODD_SPINS)
            return rng.randrange(37)

        self.module.spin_wheel = spin_wheel


def as_kind(value, kind):
    """`value` (a Fraction) as the host might pass it."""
    if kind == "int" and value.denominator == 1:
        return int(value)
    if kind == "bool" and value in (0, 1):
        return bool(value)
    if kind == "Decimal":
        return Decimal(value.numerator) / Decimal(value.denominator)
    if kind == "Fraction":
        return value
    if kind == "numpy int" and value.denominator == 1 and abs(value) < 2**40:
        return numpy.int64(int(value))
    if kind == "numpy float" and abs(value) < 2**40:
        return numpy.float64(float(value))
    return float(value)


KINDS = ["int", "float", "float", "int", "Decimal", "Fraction", "bool"]
if numpy is not None:
    KINDS += ["numpy int", "numpy float"]


@st.composite
def run_amounts(draw, spread=20):
    """base_unit, initial_balance, goal, max_loss, each of its own kind. The
    goal and the stop-loss stay within `spread` stakes so that runs are short;
    values lie on grids of 1/10**k so that stakes and wins meet ties such as
    2.675; a power of two may scale them past 2**46 and 2**49."""
    digits = draw(st.sampled_from([0, 0, 1, 2, 2, 3, 4]))
    grid = Fraction(1, 10**digits)
    base_unit = draw(st.integers(-2, 3000)) * grid
    unit = max(abs(base_unit), grid)
    initial_balance = draw(st.integers(0, 20 * spread)) * unit / 10 + draw(st.integers(0, 99)) * grid
    goal = draw(st.integers(-2, spread)) * unit / 2 + draw(st.integers(0, 9)) * grid
    max_loss = draw(st.integers(-2, spread)) * unit + draw(st.integers(0, 9)) * grid
    scale = draw(st.sampled_from([1] * 12 + [2**40, 2**47, 2**49, 2**50, 2**60]))
    amounts = [value * scale for value in (base_unit, initial_balance, goal, max_loss)]
    if scale > 1:  # low bits that a double above 2**53 cannot hold (a zero stays zero:
        # a tiny stake against a huge balance would never end the run)
        amounts = [value + draw(st.integers(0, 3)) if value else value for value in amounts]
    if draw(st.booleans()):
        kind = draw(st.sampled_from(KINDS))  # all of one kind, as a host mostly passes them
        return tuple(as_kind(value, kind) for value in amounts)
    return tuple(as_kind(value, draw(st.sampled_from(KINDS))) for value in amounts)


def play_runs(module, amounts, seed, runs):
    wheel = SeededWheel(seed)
    module.Percentages = wheel.module
    played = []
    for _ in range(runs):
        before = wheel.drawn
        played.append((outcome(lambda: module.Tarvel_Simulator(*amounts)), wheel.drawn - before))
    return played


def shown_run(run):
    (answer, spins) = run
    return f"{answer!r} after {spins} spins"


def assert_same_runs(amounts, seed, runs, module, expected_module, module_amounts=None):
    """`runs` runs of each module on the same seeded spins, compared run for
    run; a difference names the first run that differs, its call and its
    spins on both sides."""
    expected = play_runs(expected_module, amounts, seed, runs)
    got = play_runs(module, module_amounts or amounts, seed, runs)
    for index, (ours, theirs) in enumerate(zip(got, expected, strict=True)):
        if ours != theirs:
            call = f"Tarvel_Simulator{tuple(module_amounts or amounts)!r}"
            pytest.fail(f"run {index + 1} of {runs} of {call} on the spins of seed {seed}: "
                        f"{module.__name__} gives {shown_run(ours)}, {expected_module.__name__} {shown_run(theirs)}")


@pytest.fixture
def restore_percentages(monkeypatch):
    monkeypatch.setattr(Tarvel, "Percentages", Tarvel.Percentages)


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(amounts=run_amounts(), seed=st.integers(0, 2**32))
def test_simulated_runs_match_the_plain_python_runs(restore_percentages, reference, amounts, seed):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)  # numpy's overflow, the same on both sides
        assert_same_runs(amounts, seed, 12, Tarvel, reference)


@pytest.mark.parametrize("amounts", [
    (1.3375, 10, 1, 2.67), (0.0025, 1, 0.05, 0.05), (2.675, 100, 13.375, 26.75),
    (1.005, 50, 5.025, 10.05), (0.125, 10, 0.625, 1.25), (2**49, 2**52, 2**51, 2**52),
    (2**49 + 1, 2**52, 2**51, 2**52), (-(2**49), 2**52, 2**51, 2**52), (2.5, 2**46, 25, 50),
    (float(2**47), 2.0**53, 2.0**50, 2.0**52), (1, 2**54 + 1, 1, 10), (3, 2**60 + 7, 5, 9),
    (-(2**49) - 1, 2**52, 2**51, 2**52), (2**63, 2**66, 2**65, 2**66), (1, 100, 5, -(2**64) - 3),
])
def test_runs_at_ties_and_at_the_edges_of_machine_amounts_match(restore_percentages, reference, amounts):
    assert_same_runs(amounts, 7, 200, Tarvel, reference)


def test_a_float_subclass_plays_through_the_objects_the_same_runs(restore_percentages, reference):
    class Amount(float):
        pass

    for amounts in [(1.3375, 10, 1, 2.67), (2.675, 100, 13.375, 26.75), (0.015, 3, 0.3, 0.6)]:
        assert_same_runs(amounts, 11, 300, Tarvel, Tarvel, module_amounts=tuple(map(Amount, amounts)))


@settings(max_examples=12, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(amounts=run_amounts(spread=6), seed=st.integers(0, 2**32))
def test_the_percentage_matches_the_plain_python_percentage(restore_percentages, reference, amounts, seed):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        reference.Percentages = SeededWheel(seed).module
        expected = outcome(lambda: reference.Tarvel_Percentage(*amounts, "user", True))
        Tarvel.Percentages = SeededWheel(seed).module
        assert outcome(lambda: Tarvel.Tarvel_Percentage(*amounts, "user", True)) == expected


def test_the_search_matches_the_plain_python_search(monkeypatch, capsys, reference):
    chips = [1, 2.5, 5, 25, 0.002]
    wheels = {}
    for module in (Tarvel, reference):
        wheels[module] = SeededWheel(3)
        monkeypatch.setattr(module, "Kestrune", table_of(*chips))
        monkeypatch.setattr(module, "Percentages", wheels[module].module)
    expected = reference.Tarvel_Optimal_Base_Unit("Orvane", "Table 1", "EUR", 100, 5, 10, "user")
    result = Tarvel.Tarvel_Optimal_Base_Unit("Orvane", "Table 1", "EUR", 100, 5, 10, "user")
    assert result == expected
    assert wheels[Tarvel].drawn == wheels[reference].drawn
    assert capsys.readouterr().out == (BASE_UNIT_NOTICE + "\n") * 2
