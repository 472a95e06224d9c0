"""What the exact calculator costs for a table's whole chip list.

For each scenario, the exact odds of every admissible chip of a host-layer
table, timed as a whole (the best of several rounds, process CPU time and
wall time), with the number of balances solved and the ratio to the
target: under 50 ms for a table's chip list with bankroll 1000 and a chip
of 1, up to a goal and a stop-loss of the whole bankroll. The last scenario,
a 0.1 chip, solves ten times the balances and is shown for scale.
"""

import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path[:0] = [str(HERE.parent / "host")]

import Kestrune  # noqa: E402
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


def main():
    print(f"exact odds of a whole chip list, best of {ROUNDS} rounds (target {TARGET_MS:g} ms for the 1 chip tables)")
    print("| scenario | table's chips | admissible | balances solved | CPU ms | wall ms | vs target |")
    print("|---|---|---:|---:|---:|---:|---:|")
    for label, table, bankroll, goal, stop_loss in SCENARIOS:
        chips, results, cpu, wall = timed(table, bankroll, goal, stop_loss)
        states = sum(r.states for r in results)
        print(f"| {label} | {chips} | {len(results)} | {states:,} | {cpu:.2f} | {wall:.2f} | "
              f"{cpu / TARGET_MS:.2f}x |")


if __name__ == "__main__":
    main()
