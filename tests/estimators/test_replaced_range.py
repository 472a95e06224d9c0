"""An estimate's `for i in range(repetition)` with a range that the host
replaced in the builtins: the replacement is called with 10000 and what it
returns is iterated, one run per item, to its end or its error, exactly as
the plain-Python rendering iterates it; the share stays divided by 10000."""

import builtins
import itertools
import types

import pytest

import Tarvel

# One spin a run, won: 10 - 2 = 8, then 8 + 3 = 11 reaches the goal.
QUICK = (1, 10, 1, 2, "me", True)
ORIGINAL_RANGE = builtins.range


class Stopped(Exception):
    pass


def items_then_failure(count):
    yield from ORIGINAL_RANGE(count)
    raise Stopped(f"after {count}")


class Raising:
    """An iterator whose next fails at once."""

    def __iter__(self):
        return self

    def __next__(self):
        raise Stopped("at the first item")


def failing_range(*args):
    raise Stopped(f"range{args}")


kept_arguments = []


def keeping_range(*args):
    kept_arguments.append(args)  # the argument outlives the call
    return iter([0, 1, 2, 3])


# name: the replacement of builtins.range (MISSING: none, the name is deleted)
MISSING = object()
RANGES = {
    "a list of 3": lambda n: ["a", None, 3],
    "nothing to iterate": lambda n: [],
    "a longer range": lambda n: ORIGINAL_RANGE(n + 5000),
    "a generator that fails after 2": lambda n: items_then_failure(2),
    "an iterator that fails at once": lambda n: Raising(),
    "an iterator of items that are not ints": lambda n: iter("abc"),
    "a replacement that keeps its argument": keeping_range,
    "a replacement that fails": failing_range,
    "an answer that is not iterable": lambda n: 5,
    "a range that is not callable": 42,
    "no range at all": MISSING,
}


def estimate(namespace, replacement):
    """Tarvel_Percentage(*QUICK) of `namespace` under `replacement`: its
    outcome, the replacement's calls and the runs played (spins drawn)."""
    calls, spins = [], itertools.count()
    namespace.Percentages = types.SimpleNamespace(spin_wheel=lambda: (next(spins), 5)[1])

    def recording(*args):
        calls.append(args)
        return replacement(*args)

    try:
        if replacement is MISSING:
            del builtins.range
        else:
            builtins.range = recording if callable(replacement) else replacement
        try:
            answer = namespace.Tarvel_Percentage(*QUICK)
        finally:
            builtins.range = ORIGINAL_RANGE
    except Exception as error:
        answer = (type(error), str(error))
    return answer, calls, next(spins)


@pytest.mark.parametrize("case", list(RANGES))
def test_the_runs_are_the_items_of_what_the_replaced_range_returns(monkeypatch, reference, case):
    monkeypatch.setattr(Tarvel, "Percentages", Tarvel.Percentages)
    kept_arguments.clear()
    expected = estimate(reference, RANGES[case])
    assert estimate(Tarvel, RANGES[case]) == expected
    assert builtins.range is ORIGINAL_RANGE


def test_the_share_of_a_replaced_range_is_still_over_10000_runs(monkeypatch, reference):
    # the figures the table above compares, stated once
    monkeypatch.setattr(Tarvel, "Percentages", Tarvel.Percentages)
    assert estimate(Tarvel, RANGES["a list of 3"]) == (0.03, [(10000,)], 3)
    assert estimate(Tarvel, RANGES["a longer range"]) == (150.0, [(10000,)], 15000)
    assert estimate(Tarvel, RANGES["a generator that fails after 2"]) == ((Stopped, "after 2"), [(10000,)], 2)
    assert estimate(Tarvel, RANGES["no range at all"]) == ((NameError, "name 'range' is not defined"), [], 0)
