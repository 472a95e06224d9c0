"""The exact calculator, held against Tarvel_Simulator itself on every spin
sequence of small runs, and refusing what the simulator refuses."""

import io
import itertools
import types
from fractions import Fraction

import pytest

import odds
import Tarvel

P = Fraction(24, 37)
WIN, LOSS = 5, 30                 # dozen 1; dozen 3


class Unfinished(Exception):
    """The run asked for a spin beyond the sequence it was given."""


def wheel_of(outcomes):
    """A spin_wheel that draws a win or a loss for each outcome in turn,
    and raises Unfinished once they are used up."""
    drawn = iter(outcomes)

    def spin_wheel():
        for outcome in drawn:
            return WIN if outcome else LOSS
        raise Unfinished

    return spin_wheel


def enumerate_runs(monkeypatch, amounts, depth):
    """Every spin sequence of up to `depth` spins, played by Tarvel_Simulator.

    A run is played on a sequence; when it asks for one spin more, both
    continuations are played in turn, so each run that ends within `depth`
    spins is seen once, on the exact spins it drew. Returns, in exact
    fractions: the chance of ending at the goal within `depth` spins, the
    chance of still playing after them, and the sum of the spin counts of
    the ended runs weighted by their chances."""
    reached, unfinished, spins = Fraction(0), Fraction(0), Fraction(0)
    pending = [()]
    while pending:
        prefix = pending.pop()
        monkeypatch.setattr(Tarvel, "Percentages", types.SimpleNamespace(spin_wheel=wheel_of(prefix)))
        chance = P ** sum(prefix) * (1 - P) ** (len(prefix) - sum(prefix))
        try:
            answer = Tarvel.Tarvel_Simulator(*amounts)
        except Unfinished:
            if len(prefix) == depth:
                unfinished += chance
            else:
                pending += [prefix + (True,), prefix + (False,)]
            continue
        spins += chance * len(prefix)
        if answer == "yes":
            reached += chance
    return reached, unfinished, spins


# (base_unit, initial_balance, goal, max_loss), depth of the enumeration
SMALL_RUNS = {
    "ints": ((1, 10, 2, 4), 20),
    "floats": ((0.5, 5.0, 1.0, 1.5), 20),
    "half-cent stake: a win only pays the stake back": ((0.005, 1, 0.02, 0.02), 24),
    "payouts on half cents": ((0.025, 1, 0.03, 0.1), 22),
    "stake of an inexact float": ((2.675, 20, 6, 12), 18),
    "stake larger than the goal": ((5, 20, 3, 15), 22),
    "stop-loss below one stake": ((1, 10, 2, 1.5), 4),
    "bankroll of three decimals": ((1, 10.456, 2, 4), 20),
    "goal reached at the start": ((1, 10, 0, 4), 4),
}


@pytest.mark.parametrize("amounts, depth", SMALL_RUNS.values(), ids=SMALL_RUNS.keys())
def test_the_exact_chance_agrees_with_every_spin_sequence_the_module_plays(monkeypatch, amounts, depth):
    reached, unfinished, spins = enumerate_runs(monkeypatch, amounts, depth)
    exact = odds.exact_odds(*amounts, P)
    assert isinstance(exact.success, Fraction)
    # The runs still playing after `depth` spins may yet end either way.
    assert reached <= exact.success <= reached + unfinished
    assert unfinished < Fraction(1, 100), "a deeper enumeration is needed for a tight check"
    assert exact.expected_spins >= spins + depth * unfinished
    if unfinished == 0:
        assert (exact.success, exact.expected_spins) == (reached, spins)
    # The float solve gives the same figures.
    close = odds.exact_odds(*amounts)
    assert close.success == pytest.approx(float(exact.success), abs=1e-12)
    assert close.expected_spins == pytest.approx(float(exact.expected_spins), rel=1e-12, abs=1e-12)
    assert close.spins_variance == pytest.approx(float(exact.spins_variance), rel=1e-9, abs=1e-9)


def test_the_spread_of_the_spin_count_is_its_variance():
    # One spin ends the run when it is lost (stop-loss) and when it is won
    # twice in a row; 10 -> 11 -> 12 is the only way to the goal.
    exact = odds.exact_odds(1, 10, 2, 2, P)
    assert exact.success == P * P
    assert exact.expected_spins == 1 + P
    assert exact.spins_variance == (1 - P) * 1 + P * 4 - (1 + P) ** 2


@pytest.mark.parametrize("amounts, error, text", [
    ((0, 100, 10, 10), ValueError, "it must be greater than 0"),
    ((0.002, 100, 10, 10), ValueError, "it must be greater than 0"),       # 2 * 0.002 rounds to 0.0
    ((-1, 100, 10, 10), ValueError, "it must be greater than 0"),
    ((1, 10**17, 100, 100), ValueError, "too small to move a balance near initial_balance"),
    ((0.5, 2.0**60, 1000, 1000), ValueError, "too small to move a balance near initial_balance"),
    (("1", 100, 10, 10), TypeError, None),
    ((1, 100, None, 10), TypeError, None),
], ids=["zero", "rounds to zero", "negative", "int far from zero", "float far from zero", "text stake", "no goal"])
def test_it_refuses_what_the_simulator_refuses(monkeypatch, amounts, error, text):
    spins = itertools.cycle([WIN, LOSS, LOSS])
    monkeypatch.setattr(Tarvel, "Percentages", types.SimpleNamespace(spin_wheel=spins.__next__))
    with pytest.raises(error) as refused_by_module:
        Tarvel.Tarvel_Simulator(*amounts)
    with pytest.raises(error) as refused_here:
        odds.exact_odds(*amounts)
    if text is not None:
        assert text in str(refused_here.value)
        assert str(refused_here.value) == str(refused_by_module.value)


def test_bad_win_chances_and_too_many_balances_are_refused():
    with pytest.raises(ValueError, match="between 0 and 1"):
        odds.exact_odds(1, 10, 2, 4, 1.5)
    with pytest.raises(TypeError, match="must be a number"):
        odds.exact_odds(1, 10, 2, 4, "24/37")
    with pytest.raises(ValueError, match="more than 100 balances"):
        odds.exact_odds(0.01, 1000, 10, 10, max_states=100)


def test_a_sure_wheel_and_a_dead_wheel_end_every_run():
    assert odds.exact_odds(1, 10, 5, 8, 1.0).success == 1.0     # every spin +1: five spins
    assert odds.exact_odds(1, 10, 5, 8, 1.0).expected_spins == 5.0
    assert odds.exact_odds(1, 10, 5, 8, 0).success == 0         # every spin -2: 10, 8, 6, 4, 2
    assert odds.exact_odds(1, 10, 5, 8, 0).expected_spins == 4


@pytest.mark.parametrize("percentage, low, high", [
    (50.0, 49.0202, 50.9798),       # about 1 point either way at 10000 runs
    (0.0, 0.0, 0.0384),             # not a point at the ends
    (100.0, 99.9616, 100.0),
    (2.5, 2.2118, 2.8247),
])
def test_the_interval_of_an_estimate(percentage, low, high):
    assert odds.interval(percentage) == pytest.approx((low, high), abs=1e-4)


def test_the_command_line_gives_the_exact_figures_of_a_base_unit_and_of_chips(tmp_path):
    out = io.StringIO()
    chart = tmp_path / "chart.png"
    assert odds.main(["--bankroll", "10", "--goal", "2", "--stop-loss", "2", "--base-unit", "1",
                      "--chips", "1", "2", "5", "--exact-only", "--chart", str(chart)], out) == 0
    text = out.getvalue()
    assert f"exact {float(P * P) * 100:.2f} %" in text                       # 42.08 %
    assert "not admissible (larger than the goal, the bankroll or the stop-loss): 5.00" in text
    best = max((1, 2), key=lambda unit: odds.exact_odds(unit, 10, 2, 2).success)
    assert f"the best exact chance is {best}.00" in text
    assert chart.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


@pytest.mark.parametrize("amounts", [(0.505, 20, 3, 4), (0.255, 10, 1, 2), (2.5, 200, 30, 60)],
                         ids=["half-cent payouts rounding both ways", "a smaller drifting walk", "on a lattice"])
def test_the_sparse_float_solve_agrees_with_the_rational_one(amounts):
    rational = odds.exact_odds(*amounts, P)
    close = odds.exact_odds(*amounts)
    assert close.states == rational.states
    assert close.success == pytest.approx(float(rational.success), abs=1e-12)
    assert close.expected_spins == pytest.approx(float(rational.expected_spins), rel=1e-12)
    assert close.spins_variance == pytest.approx(float(rational.spins_variance), rel=1e-9)


def test_a_drifting_walk_spreads_over_thousands_of_balances_and_still_solves():
    # Half-cent payouts round up or down with the float they land on, so the
    # balances fill nearly every cent between the floor and the goal.
    drifting, lattice = odds.exact_odds(2.505, 200, 30, 60), odds.exact_odds(2.5, 200, 30, 60)
    assert drifting.states > 8000 > 40 > lattice.states
    assert 0 < drifting.success < 1 and drifting.expected_spins > 1


def test_a_balance_a_sure_win_leaves_unchanged_is_refused():
    # Stake 0.01, payout 0.015: a won spin can round back to the balance it
    # started from, and with a sure win the run never ends there.
    with pytest.raises(ValueError, match="the run can go on for ever from a balance it reaches"):
        odds.exact_odds(0.005, 1, 0.02, 0.03, 1.0)
