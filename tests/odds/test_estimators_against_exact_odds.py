"""Tarvel's estimators against the exact odds, on a seeded fair wheel.

For each parameter set, Tarvel_Percentage (10000 runs) and 10000 calls of
Tarvel_Simulator are played on a uniform single-zero wheel, and each success
share and each mean spin count is set against the exact figure, in standard
errors of a share or a mean of 10000 runs (from the exact chance and the
exact variance of the spin count, not from the sample).

Why 4.5 standard errors: the table makes 36 comparisons, each of which, for
sound estimators, is a draw of about a standard normal. Beyond 4.5 one lies
with chance 7e-6, so all 36 pass for more than 99.97 % of seeds: the fixed
seed makes the test repeatable, not lucky, and any seed would do as well.
A lower bound would fail for some seeds (at 3, one in 10); a fault that
moves a chance or a spin count by more than 4.5 standard errors (2.25 points
at 50 %, and far less near 0 or 100 %) is caught. The wide margin also covers
the normal approximation's thin tails for chances near 0 or 100 %.
"""

import math
import random
import types

import odds
import Tarvel

SEED = 20261216
RUNS = 10000
LIMIT = 4.5
POCKETS = 37
_KEEP = 256 - 256 % POCKETS
_TO_POCKET = bytes(b % POCKETS if b < _KEEP else 0 for b in range(256))
_DROP = bytes(range(_KEEP, 256))

# (base_unit, initial_balance, goal, max_loss)
CASES = {
    "ints": (1, 20, 5, 8),
    "floats": (2.5, 100.0, 15.0, 25.0),
    "float stake on an int bankroll": (0.5, 10, 2, 4),
    "payouts on half cents": (0.025, 1, 0.1, 0.2),
    "half-cent stake: a win only pays the stake back": (0.005, 1, 0.02, 0.03),
    "stake larger than the goal": (5, 20, 3, 15),
    "stop-loss smaller than one stake": (1, 10, 5, 1.5),
    "bankroll of three decimals": (1, 50.456, 4, 9),
    "int bankroll far from zero": (1, 10**15, 2, 4),     # played on the objects, not on doubles
}


class CountedWheel:
    """A fair single-zero wheel over a block of random bytes, counting the
    numbers it has handed out."""

    def __init__(self, rng, spins):
        numbers = b""
        while len(numbers) < spins:
            numbers += rng.randbytes(spins - len(numbers) + 64).translate(_TO_POCKET, _DROP)
        self.size = len(numbers)
        self.numbers = iter(numbers)
        self.module = types.SimpleNamespace(spin_wheel=self.numbers.__next__)

    def drawn(self):
        return self.size - self.numbers.__length_hint__()


def distance(value, expected, variance, runs=RUNS):
    """How many standard errors of a mean of `runs` draws apart."""
    if variance == 0:
        return 0.0 if value == expected else math.inf
    return (value - expected) / math.sqrt(variance / runs)


def measure(monkeypatch, name, amounts):
    exact = odds.exact_odds(*amounts)
    # Enough spins for 10000 runs of any length but a wild one; a run out of
    # spins fails with StopIteration, not quietly.
    spins = int(RUNS * exact.expected_spins + 10 * math.sqrt(RUNS * exact.spins_variance)) + 1000
    rng = random.Random(f"{SEED}|{name}")
    rows = []

    wheel = CountedWheel(rng, spins)
    monkeypatch.setattr(Tarvel, "Percentages", wheel.module)
    percentage = Tarvel.Tarvel_Percentage(*amounts, "player", True)
    rows.append(("Tarvel_Percentage", percentage / 100, wheel.drawn() / RUNS))

    wheel = CountedWheel(rng, spins)
    monkeypatch.setattr(Tarvel, "Percentages", wheel.module)
    yes = sum(Tarvel.Tarvel_Simulator(*amounts) == "yes" for _ in range(RUNS))
    rows.append((f"{RUNS} x Tarvel_Simulator", yes / RUNS, wheel.drawn() / RUNS))

    chance_variance = exact.success * (1 - exact.success)
    return exact, [(source, share, distance(share, exact.success, chance_variance),
                    mean_spins, distance(mean_spins, exact.expected_spins, exact.spins_variance))
                   for source, share, mean_spins in rows]


def test_the_estimators_lie_within_4_5_standard_errors_of_the_exact_odds(monkeypatch):
    width = max(len(f"{name} {amounts!r}") for name, amounts in CASES.items())
    table = [f"{'parameters':<{width}} {'source':<24} {'exact %':>8} {'estimate %':>10} {'SE':>6}"
             f" {'exact spins':>11} {'mean spins':>10} {'SE':>6}"]
    outside = []
    for name, amounts in CASES.items():
        exact, rows = measure(monkeypatch, name, amounts)
        for source, share, chance_distance, mean_spins, spins_distance in rows:
            table.append(f"{name + ' ' + repr(amounts):<{width}} {source:<24} {exact.percentage:>8.3f} {share * 100:>10.2f}"
                         f" {chance_distance:>+6.2f} {exact.expected_spins:>11.3f} {mean_spins:>10.3f}"
                         f" {spins_distance:>+6.2f}")
            if not (abs(chance_distance) <= LIMIT and abs(spins_distance) <= LIMIT):
                outside.append(table[-1])
    print("\n" + "\n".join(table))
    assert not outside, "beyond 4.5 standard errors:\n" + "\n".join([table[0], *outside])


def test_a_run_that_played_one_spin_more_before_its_stop_loss_would_be_caught(monkeypatch):
    # What the bound can see: the exact chance of the same run with room for
    # one more lost spin is far beyond 4.5 standard errors of the module's
    # estimate for the true parameters.
    amounts = CASES["ints"]
    exact, rows = measure(monkeypatch, "ints", amounts)
    wrong = odds.exact_odds(amounts[0], amounts[1], amounts[2], amounts[3] + 2)
    share = rows[0][1]
    assert abs(distance(share, wrong.success, wrong.success * (1 - wrong.success))) > LIMIT
