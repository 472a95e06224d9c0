"""The search iterates whatever get_base_units returns and indexes it for
the winner: an iterable that fails midway, one that cannot be indexed, an
estimate that fails or is missing, each ends the search as it ends the
plain-Python rendering, after the same notice, the same estimates and the
same calls."""

import types

import pytest

import Tarvel
from module_texts import BASE_UNIT_NOTICE

SEARCH = ("casino", "table", "USD", 10, 2, 4, "me")


class Broke(Exception):
    pass


def chips_then_failure():
    yield 1
    yield 2
    raise Broke("the table's list broke")


class Unindexable:
    """Iterable chips that cannot be subscripted."""

    def __iter__(self):
        return iter([1, 2])


def failing_estimate(*args):
    raise Broke(f"estimate of {args[0]!r}")


# name: (what get_base_units returns, the estimate's replacement: None keeps
# a recording stand-in, MISSING deletes the name)
MISSING = object()
CASES = {
    "a generator that fails after two chips": (chips_then_failure, None),
    "an iterator: the winner cannot be indexed": (lambda: iter([1, 2]), None),
    "an iterable without indexing": (Unindexable, None),
    "a tuple": (lambda: (5, 1, 2), None),
    "an estimate that fails": (lambda: [5, 1, 2], failing_estimate),
    "an estimate that is missing": (lambda: [5, 1, 2], MISSING),
    "no admissible chip, no estimate needed": (lambda: [5, 11], MISSING),
}


def search(namespace, make_chips, estimate, capsys):
    """The search of `namespace` over `make_chips()`: its outcome, the
    estimates asked for and what it printed."""
    asked = []
    namespace.Kestrune = types.SimpleNamespace(get_base_units=lambda *args: (asked.append(args), make_chips())[1])
    kept = namespace.Tarvel_Percentage
    if estimate is MISSING:
        del namespace.Tarvel_Percentage
    else:
        namespace.Tarvel_Percentage = estimate or (lambda *args: (asked.append(args), 50.0 - args[0])[1])
    try:
        answer = namespace.Tarvel_Optimal_Base_Unit(*SEARCH)
    except Exception as error:
        answer = (type(error), str(error))
    finally:
        namespace.Tarvel_Percentage = kept
    return answer, asked, capsys.readouterr().out


@pytest.mark.parametrize("case", list(CASES))
def test_the_search_over_odd_chip_lists_ends_as_the_plain_search(monkeypatch, capsys, reference, case):
    monkeypatch.setattr(Tarvel, "Kestrune", Tarvel.Kestrune)
    expected = search(reference, *CASES[case], capsys)
    assert search(Tarvel, *CASES[case], capsys) == expected


def test_a_failure_of_the_chip_list_ends_the_search_after_its_estimates(monkeypatch, capsys):
    # the figures the table above compares, stated once
    monkeypatch.setattr(Tarvel, "Kestrune", Tarvel.Kestrune)
    answer, asked, printed = search(Tarvel, chips_then_failure, None, capsys)
    assert answer == (Broke, "the table's list broke")
    assert asked == [SEARCH[:3], (1, 10, 2, 4, "me", True), (2, 10, 2, 4, "me", True)]
    assert printed == BASE_UNIT_NOTICE + "\n"
