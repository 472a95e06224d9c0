"""What the exact calculator costs, and how close its figures are.

1. A table's whole chip list: the exact odds of every admissible chip of a
   host-layer table, timed as a whole (the best of several rounds, process
   CPU time and wall time), against the target of 50 ms for a table's chip
   list with bankroll 1000 and a chip of 1.
2. Single walks where the solve is what costs: a base unit whose half-cent
   payouts round both ways (2.505 and 2.555 on bankroll 200, goal 30,
   stop-loss 60: thousands of balances, and a band as wide as a stake in
   cents), and a walk of 100,000 balances. For each, the walk and the sparse
   solve (limits 0.5 s for the drifting ones, 2 s for the long walk), and the
   banded elimination in Python that the float solve used before, timed in
   the same run. "Off by at most" is proven in exact rationals with the win
   chance 24/37: from the float figures' residual r = b - (I - Q) x, taken in
   Fractions, and its own correction d (solved in floats), the exact solution
   lies within |d| + max E * |r - (I - Q) d| of them, where max E, the largest
   number of spins expected from any balance, bounds the inverse's norm.
3. The command's time to its first figure: host/odds.py --exact-only on the
   100,000-balance walk, from the start of the process to the line with the
   exact figure.

`--no-banded` leaves out the banded timings (about a minute in all).
"""

import subprocess
import sys
import time
from fractions import Fraction
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path[:0] = [str(HERE.parent / "host")]

import Kestrune  # noqa: E402
import numpy as np  # noqa: E402
import odds  # noqa: E402

ROUNDS = 7
TARGET_MS = 50.0
DEMO = ("Orvane High Roller", 200, 30, 60)          # host/demo.py's estimate table and amounts
SCENARIOS = [
    ("the demo's chips", *DEMO),
    ("bankroll 1000, goal 100, stop-loss 500", "Orvane High Roller", 1000, 100, 500),
    ("bankroll 1000, goal 1000, stop-loss 1000", "Orvane High Roller", 1000, 1000, 1000),
    ("bankroll 1000, goal 1000, stop-loss 1000, 0.1 chip", "Orvane Simulator", 1000, 1000, 1000),
]
# (label, amounts, limit in seconds for the walk and the solve together)
WALKS = [
    ("2.5 on 200/30/60 (on a lattice)", (2.5, 200, 30, 60), 0.5),
    ("2.555 on 200/30/60 (drifting)", (2.555, 200, 30, 60), 0.5),
    ("2.505 on 200/30/60 (drifting)", (2.505, 200, 30, 60), 0.5),
    ("0.01 on 1000/500/500 (100,000 balances)", (0.01, 1000, 500, 500), 2.0),
]
FIRST_FIGURE_ARGS = ["--bankroll", "1000", "--goal", "500", "--stop-loss", "500", "--base-unit", "0.01",
                     "--exact-only"]
P = Fraction(24, 37)


def chip_list(table, bankroll, goal, stop_loss):
    chips = Kestrune.get_base_units(Kestrune.DEFAULT_CASINO, table, "USD")
    return chips, [odds.exact_odds(c, bankroll, goal, stop_loss) for c in chips
                   if odds.admissible(c, bankroll, goal, stop_loss)]


def timed(table, bankroll, goal, stop_loss):
    best_cpu = best_wall = float("inf")
    for _ in range(ROUNDS):
        wall, cpu = time.perf_counter(), time.process_time()
        chips, results = chip_list(table, bankroll, goal, stop_loss)
        best_cpu = min(best_cpu, time.process_time() - cpu)
        best_wall = min(best_wall, time.perf_counter() - wall)
    return chips, results, best_cpu * 1000, best_wall * 1000


def best_of(rounds, work):
    best, result = float("inf"), None
    for _ in range(rounds):
        started = time.perf_counter()
        result = work()
        best = min(best, time.perf_counter() - started)
    return best, result


def exact_residual(moves, x, rhs):
    """rhs - (I - Q) x in Fractions, with Q's chances exactly 24/37 and 13/37."""
    q = 1 - P
    out = []
    for (lost, won), value, b in zip(moves, x, rhs, strict=True):
        total = b - value
        if lost >= 0:
            total += q * x[lost]
        if won >= 0:
            total += P * x[won]
        out.append(total)
    return out


def off_by_at_most(moves, vector, rhs, spins_bound, factors):
    """A proven bound on |exact - vector[0]| (see the module's docstring)."""
    x = [Fraction(float(v)) for v in vector]
    r = exact_residual(moves, x, rhs)
    d = factors.solve(np.array([float(v) for v in r]))
    d_exact = [Fraction(float(v)) for v in d]
    rest = exact_residual(moves, d_exact, r)
    return abs(d_exact[0]) + spins_bound * max(abs(v) for v in rest)


def certify(amounts):
    """(bound on the chance's error, bound on the expected spins' relative error)."""
    from scipy.sparse.linalg import splu

    p, q, balances, moves = odds.walk(*amounts)
    n = len(balances)
    success, spins, _ = odds.float_vectors(moves, p, q, n)
    matrix, _, _, _ = odds.chain(moves, p, q, n)
    factors = splu(matrix)
    ones = [Fraction(1)] * n
    reached = [(P if won == odds.WON_END else 0) + ((1 - P) if lost == odds.WON_END else 0) for lost, won in moves]
    # max E: from E's own residual, max E <= max E~ / (1 - |1 - (I - Q) E~|).
    e_residual = max(abs(v) for v in exact_residual(moves, [Fraction(float(v)) for v in spins], ones))
    spins_bound = Fraction(float(spins.max())) / (1 - e_residual)
    chance_off = off_by_at_most(moves, success, reached, spins_bound, factors)
    spins_off = off_by_at_most(moves, spins, ones, spins_bound, factors) / Fraction(float(spins[0]))
    return float(chance_off), float(spins_off)


def banded_seconds(amounts):
    """The banded elimination in Python on the same balances and floats."""
    p, q, balances, moves = odds.walk(*amounts)
    started = time.perf_counter()
    before = odds._rational_solve(balances, moves, p, q, 1.0, 0.0)
    return time.perf_counter() - started, before


def first_figure_seconds():
    """From the process's start to the line of the exact figure."""
    started = time.perf_counter()
    with subprocess.Popen([sys.executable, str(HERE.parent / "host" / "odds.py"), *FIRST_FIGURE_ARGS],
                          stdout=subprocess.PIPE, text=True) as command:
        for line in command.stdout:
            if "exact" in line:
                took = time.perf_counter() - started
                command.stdout.read()
                return took, line.strip()
    raise RuntimeError("the command printed no exact figure")


def main():
    banded = "--no-banded" not in sys.argv[1:]
    print(f"exact odds of a whole chip list, best of {ROUNDS} rounds (target {TARGET_MS:g} ms for the 1 chip tables)")
    print("| scenario | table's chips | admissible | balances solved | CPU ms | wall ms | vs target |")
    print("|---|---|---:|---:|---:|---:|---:|")
    for label, table, bankroll, goal, stop_loss in SCENARIOS:
        chips, results, cpu, wall = timed(table, bankroll, goal, stop_loss)
        states = sum(r.states for r in results)
        print(f"| {label} | {chips} | {len(results)} | {states:,} | {cpu:.2f} | {wall:.2f} | "
              f"{cpu / TARGET_MS:.2f}x |")

    odds.exact_odds(*WALKS[0][1])           # numpy and scipy imported outside the timings
    print()
    print("single walks: the walk, the sparse solve (best of 3) and the banded elimination of before (once)")
    print("| walk | balances | walk s | solve s | walk + solve s | limit s | banded s | banded / sparse solve "
          "| chance | off by at most (chance) | off by at most (spins, relative) |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    failed = []
    for label, amounts, limit in WALKS:
        walk_s, walked = best_of(3, lambda amounts=amounts: odds.walk(*amounts))
        p, q, balances, moves = walked
        size = len(balances)
        solve_s, result = best_of(3, lambda p=p, q=q, moves=moves, n=size: odds._float_solve(moves, p, q, n))
        total = walk_s + solve_s
        if banded:
            banded_s, before = banded_seconds(amounts)
            agree = abs(before.success - result.success) <= 1e-9
            banded_text = f"{banded_s:.3f}{'' if agree else ' (differs)'}"
            ratio = f"{banded_s / solve_s:,.0f}x"
        else:
            banded_text = ratio = "-"
        chance_off, spins_off = certify(amounts)
        print(f"| {label} | {len(balances):,} | {walk_s:.3f} | {solve_s:.4f} | {total:.3f} | {limit:g} | "
              f"{banded_text} | {ratio} | {odds.percent(result.percentage)} | {chance_off:.1e} | {spins_off:.1e} |")
        if total > limit:
            failed.append(f"{label}: {total:.3f} s, over {limit:g} s")
        if chance_off > 1e-12 or spins_off > 1e-12:
            failed.append(f"{label}: off by up to {max(chance_off, spins_off):.1e}, over 1e-12")

    took, line = first_figure_seconds()
    print()
    print(f"time to the first figure, host/odds.py {' '.join(FIRST_FIGURE_ARGS)}: {took:.2f} s (limit 1 s)")
    print(f"  {line}")
    if took > 1:
        failed.append(f"first figure after {took:.2f} s, over 1 s")
    if failed:
        sys.exit("over the limits: " + "; ".join(failed))


if __name__ == "__main__":
    main()
