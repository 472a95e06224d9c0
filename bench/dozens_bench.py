"""The history patterns cost what the answer needs, not what the history holds.

Times each pattern function on a history of 10 entries and one of 1,000,000
entries whose newest entries are the same, and prints the ratio.
"""

import sys
import timeit
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path[:0] = [str(ROOT / "host"), str(ROOT / "tests")]

import Tarvel  # noqa: E402
from module_functions import PATTERNS  # noqa: E402



def per_call(function, history, number=200_000):
    return min(timeit.repeat(lambda: function(history), number=number, repeat=5)) / number


def main():
    newest = [0, 3, 0, 2, 1, 2, 0, 1, 2, 2]  # oldest first, like the run's history
    short = list(newest)
    long = [1, 3, 2] * (1_000_000 // 3) + [0] * (1_000_000 % 3 - len(newest) % 3 or 0)
    long = long[: 1_000_000 - len(newest)] + newest
    assert len(long) == 1_000_000
    print(f"{'pattern':<26}{'10 entries':>14}{'1,000,000':>14}{'ratio':>8}")
    for name in PATTERNS:
        function = getattr(Tarvel, name)
        assert function(short) == function(long)
        small, large = per_call(function, short), per_call(function, long)
        print(f"{name:<26}{small * 1e9:>11.0f} ns{large * 1e9:>11.0f} ns{large / small:>8.2f}")


if __name__ == "__main__":
    main()
