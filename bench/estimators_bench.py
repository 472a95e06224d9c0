"""What the offline estimators cost, side by side in one run.

For one success-percentage estimate (10000 simulated runs) and for one
optimal-base-unit search over a six-chip table, this times on the same
deterministic spin sequence:

- the Tarvel module;
- the plain-Python rendering of the same estimators (reference_estimators),
  which a host developer would otherwise run;
- the floor: as many spin_wheel calls as the estimate draws, made from C
  alone (a callable iterator drained by a zero-length deque, through
  itertools.islice for the endless Python wheels);

each with three spin sources: host spin_wheels written in Python over
`random` (with randrange, and with the cheaper random()), and the cheapest
callable there is, the __next__ of a list iterator over the randrange
wheel's numbers drawn beforehand. The module's own cost per spin is (its
time - the floor's) / spins. Times are the process's CPU time, so that other
work on the machine counts less. Last, the memory an estimate and a search
hold at their peak above what they started with, and what two primitives
cost on this machine, to set the figures against another's.
"""

import gc
import itertools
import random
import sys
import time
import timeit
import tracemalloc
import types
from collections import deque
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path[:0] = [str(HERE), str(HERE.parent / "host"), str(HERE.parent / "tests" / "plain"), str(HERE.parent / "tests")]

import Tarvel  # noqa: E402
import reference_estimators as reference  # noqa: E402

SEED = 20261216
ESTIMATE = (2.5, 100, 25, 50)  # base_unit, initial_balance, goal, max_loss: stake 5.0, a win +2.5
SEARCH = (100, 10, 20)  # initial_balance, goal, max_loss
CHIPS = [1, 2.5, 5, 10, 25, 100]  # 25 and 100 exceed the goal
ROUNDS = 5  # timings of Tarvel and of the floor; the best counts
BASELINE_ROUNDS = 3  # of the slow Python baseline


# ---- spin sources ---------------------------------------------------------------

def randrange_wheel():
    """A host's wheel as one would write it: a Python function over random."""
    randrange = random.Random(SEED).randrange

    def spin_wheel():
        return randrange(37)

    return spin_wheel


def random_wheel():
    """The same, with the cheaper random() instead of randrange()."""
    uniform = random.Random(SEED).random

    def spin_wheel():
        return int(uniform() * 37)

    return spin_wheel


PYTHON_WHEELS = {"Python wheel: randrange(37)": randrange_wheel, "Python wheel: int(random() * 37)": random_wheel}
PRECOMPUTED = "precomputed list iterator"


def sources_for(spins):
    """Each spin source by name: (make a fresh wheel, the floor for `spins` draws).
    The precomputed wheel hands out the randrange wheel's numbers."""
    sources = {}
    for label, make in PYTHON_WHEELS.items():
        sources[label] = (make, lambda make=make: deque(itertools.islice(iter(make(), None), spins), maxlen=0))
    first = randrange_wheel()
    drawn = [first() for _ in range(spins)]
    sources[PRECOMPUTED] = (lambda: iter(drawn).__next__, lambda: deque(iter(iter(drawn).__next__, None), maxlen=0))
    return sources


class Quiet:
    """Standard output that swallows the search's progress line."""

    def write(self, text):
        return len(text)

    def flush(self):
        pass


def use_wheel(module, spin_wheel):
    """Binds host modules to `module`, as the host's own would be: module
    objects holding the wheel and the table's chips."""
    percentages = types.ModuleType("Percentages")
    percentages.spin_wheel = spin_wheel
    kestrune = types.ModuleType("Kestrune")
    kestrune.get_base_units = lambda casino, table, currency: list(CHIPS)
    module.Percentages, module.Kestrune = percentages, kestrune


def estimate(module):
    return module.Tarvel_Percentage(*ESTIMATE, "bench", True)


def search(module):
    stdout, sys.stdout = sys.stdout, Quiet()
    try:
        return module.Tarvel_Optimal_Base_Unit("Orvane", "Bench", "EUR", *SEARCH, "bench")
    finally:
        sys.stdout = stdout


# ---- measurement ------------------------------------------------------------------

def timed(work):
    gc.collect()
    start = time.process_time()
    answer = work()
    return time.process_time() - start, answer


def count_spins(task, make_wheel):
    count = 0
    spin_wheel = make_wheel()

    def counting_wheel():
        nonlocal count
        count += 1
        return spin_wheel()

    use_wheel(Tarvel, counting_wheel)
    task(Tarvel)
    return count


def compare(title, task):
    """One row per spin source. The contenders take turns, round after round,
    and each keeps its best time, so that a burst of other work on the
    machine does not favour one of them."""
    rows = []
    for label, (make_wheel, floor) in sources_for(count_spins(task, randrange_wheel)).items():
        spins = count_spins(task, make_wheel)
        best = {"floor": float("inf"), "Tarvel": float("inf"), "baseline": float("inf")}
        answers = {}
        for turn in range(ROUNDS):
            contenders = [("floor", None), ("Tarvel", Tarvel)] + [("baseline", reference)] * (turn < BASELINE_ROUNDS)
            for name, module in contenders:
                if module is None:
                    elapsed, _ = timed(floor)
                else:
                    use_wheel(module, make_wheel())
                    elapsed, answers[name] = timed(lambda module=module: task(module))
                best[name] = min(best[name], elapsed)
        assert answers["Tarvel"] == answers["baseline"], (title, label, answers)
        own_ns = (best["Tarvel"] - best["floor"]) / spins * 1e9
        rows.append((title, label, spins, best["baseline"], best["Tarvel"], best["floor"], own_ns, answers["Tarvel"]))
    return rows


def peak_memory(task):
    """Bytes held above the start at the peak of task(Tarvel), and the change
    of the interpreter's allocated blocks across it."""
    use_wheel(Tarvel, randrange_wheel())
    gc.collect()
    blocks = sys.getallocatedblocks()
    tracemalloc.start()
    start, _ = tracemalloc.get_traced_memory()
    task(Tarvel)
    _, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    gc.collect()
    return peak - start, sys.getallocatedblocks() - blocks


def calibration():
    """What two primitives cost on this machine now, to set the figures above
    against other machines: the interpreter's round(x, 2) on a float, and one
    call of the precomputed wheel from C (the floor, per spin)."""
    rounding = min(timeit.repeat("round(x, 2)", "x = 2.675", number=200_000, repeat=5)) / 200_000
    drawn = list(range(37)) * 30_000
    calls = min(timeit.repeat(lambda: deque(iter(iter(drawn).__next__, None), maxlen=0), number=1, repeat=5))
    return rounding * 1e9, calls / len(drawn) * 1e9


TARGETS = {**{label: 3 for label in PYTHON_WHEELS}, PRECOMPUTED: 8}  # times faster than the baseline
OWN_COST_TARGET_NS = 60


def main():
    saved = [(module, name, getattr(module, name)) for module in (Tarvel, reference)
             for name in ("Percentages", "Kestrune")]
    try:
        rows = compare(f"Tarvel_Percentage{ESTIMATE}", estimate)
        rows += compare(f"Tarvel_Optimal_Base_Unit{SEARCH}, chips {CHIPS}", search)
        memory = [("one estimate", *peak_memory(estimate)), ("the six-chip search", *peak_memory(search))]
    finally:
        for module, name, value in saved:
            setattr(module, name, value)

    print(f"Offline estimators, Python {sys.version.split()[0]}: CPU time, the best of {ROUNDS} rounds "
          f"(of {BASELINE_ROUNDS} for the Python baseline)")
    print()
    print("| estimate | spin source | spins | Python baseline | Tarvel | floor: the spin calls alone "
          "| Tarvel vs baseline | Tarvel / floor | Tarvel's own cost per spin | answer |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|---|")
    for title, label, spins, python_time, module_time, floor_time, own_ns, answer in rows:
        print(f"| {title} | {label} | {spins:,} | {python_time * 1e3:,.0f} ms | {module_time * 1e3:,.1f} ms "
              f"| {floor_time * 1e3:,.1f} ms | {python_time / module_time:.1f}x faster "
              f"| {module_time / floor_time:.2f}x | {own_ns:.1f} ns | {answer!r} |")
    print()
    for what, peak, blocks in memory:
        print(f"Memory over {what}: peak {peak:,} bytes above the start; allocated blocks {blocks:+,} after it.")
    rounding_ns, call_ns = calibration()
    print(f"This machine now: round(x, 2) on a float {rounding_ns:.0f} ns; "
          f"one C-level call of the precomputed wheel {call_ns:.0f} ns.")
    print()
    for title, label, _spins, python_time, module_time, floor_time, own_ns, _answer in rows:
        speed_up, wanted = python_time / module_time, TARGETS[label]
        # Even at no cost of its own the module cannot beat baseline / floor:
        # the wheel's own time is in both.
        bound = python_time / floor_time
        print(f"{title}, {label}: {speed_up:.1f}x faster (target {wanted}x: "
              f"{'met' if speed_up >= wanted else 'missed'}; at most {bound:.1f}x with this wheel); "
              f"own cost {own_ns:.0f} ns/spin (target < {OWN_COST_TARGET_NS} ns: "
              f"{'met' if own_ns < OWN_COST_TARGET_NS else 'missed'} on this machine)")


if __name__ == "__main__":
    main()
