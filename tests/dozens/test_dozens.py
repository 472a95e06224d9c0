"""Dozen classification and the four history patterns."""

from fractions import Fraction

import pytest

import Tarvel
from module_functions import PATTERNS


@pytest.mark.parametrize("result, dozen", [
    (0, 0), (1, 1), (12, 1), (13, 2), (24, 2), (25, 3), (36, 3), (37, 0), (-1, 0),
    (12.5, 0), (24.5, 0), (1.0, 1), (36.0, 3), (float("nan"), 0), (float("inf"), 0),
    (True, 1), (Fraction(49, 2), 0), (Fraction(26), 3), (10**30, 0), (-10**30, 0),
])
def test_get_dozen_classifies_winning_numbers(result, dozen):
    answer = Tarvel.get_dozen(result)
    assert answer == dozen and type(answer) is int


class Bounded:
    """A number that records the comparisons made with it."""

    def __init__(self, value, log):
        self.value, self.log = value, log

    def __ge__(self, other):
        self.log.append(f">={other}")
        return self.value >= other

    def __le__(self, other):
        self.log.append(f"<={other}")
        return self.value <= other


@pytest.mark.parametrize("value, comparisons", [
    (0, [">=1", ">=13", ">=25"]),
    (5, [">=1", "<=12"]),
    (30, [">=1", "<=12", ">=13", "<=24", ">=25", "<=36"]),
    (40, [">=1", "<=12", ">=13", "<=24", ">=25", "<=36"]),
])
def test_get_dozen_tests_the_upper_bound_only_after_the_lower_one(value, comparisons):
    log = []
    Tarvel.get_dozen(Bounded(value, log))
    assert log == comparisons


PATTERN_ANSWERS = [
    ("last_two_hit", [], []), ("last_two_hit", [0, 0], []), ("last_two_hit", [2, 0, 2], [2]),
    ("last_two_hit", [1, 2], [1, 2]), ("last_two_hit", [3, 1, 1, 0], [3, 1]),
    ("last_two_hit", [1, 2, 2, 0, 2], [1, 2]), ("last_two_hit", [1, 3, 2], [3, 2]),
    ("last_two_hit", [2, 1, 2], [1, 2]), ("last_two_hit", [1, 2, 1, 1], [2, 1]),
    ("last_two_losers", [], [1, 2, 3]), ("last_two_losers", [0], [1, 2, 3]),
    ("last_two_losers", [2, 0], [1, 3]), ("last_two_losers", [1, 3, 0, 0], [1, 2]),
    ("last_two_losers", [3], [1, 2]),
    ("two_and_last_one_hit", [], [2]), ("two_and_last_one_hit", [2, 2, 0], [2]),
    ("two_and_last_one_hit", [1, 2, 0], [2, 1]), ("two_and_last_one_hit", [3, 1, 2], [2, 1]),
    ("two_and_last_one_hit", [1, 3], [2, 3]),
    ("two_and_last_one_non_hit", [], [2]), ("two_and_last_one_non_hit", [2, 0, 2], [2]),
    ("two_and_last_one_non_hit", [1, 2, 0], [2, 3]), ("two_and_last_one_non_hit", [3, 2], [2, 1]),
]


@pytest.mark.parametrize("name, history, expected", PATTERN_ANSWERS)
def test_patterns_read_the_history_from_its_newest_end(name, history, expected):
    pattern = getattr(Tarvel, name)
    before = list(history)
    first, second = pattern(history), pattern(history)
    assert first == expected
    assert history == before, "the history must stay unchanged"
    assert first == second and first is not second
    assert type(first) is list


@pytest.mark.parametrize("name", PATTERNS)
def test_patterns_accept_any_reversible_sequence_and_refuse_other_objects(name):
    pattern = getattr(Tarvel, name)
    assert pattern((1, 0, 2)) == pattern([1, 0, 2]) == pattern(range(1, 3)) if name != "last_two_hit" \
        else pattern((1, 0, 2)) == pattern([1, 0, 2])
    with pytest.raises(TypeError, match="not reversible"):
        pattern(12)


class Unreadable:
    """An entry that must never be looked at."""

    def __eq__(self, other):
        raise AssertionError("the walk went past the entry that fixed the answer")

    __ne__ = __eq__
    __hash__ = object.__hash__


@pytest.mark.parametrize("name, newest_part", [
    ("last_two_hit", [3, 1, 0, 2, 2]),  # looks at one more non-zero entry, then stops
    ("last_two_losers", [3, 0, 0]),
    ("two_and_last_one_hit", [1, 2, 0, 2]),
    ("two_and_last_one_non_hit", [3, 0, 2]),
])
def test_patterns_stop_at_the_first_entry_that_fixes_the_answer(name, newest_part):
    history = [Unreadable()] * 1000 + newest_part
    assert getattr(Tarvel, name)(history) == getattr(Tarvel, name)(newest_part)


def test_last_two_losers_refuses_a_newest_entry_that_is_no_dozen():
    with pytest.raises(ValueError, match=r"list.remove\(x\): x not in list"):
        Tarvel.last_two_losers([1, 7])


class AlwaysEqual(float):
    """An entry whose == and != both answer true."""

    def __eq__(self, other):
        return True

    __ne__ = __eq__
    __hash__ = float.__hash__


def test_last_two_losers_asks_an_entry_whether_it_differs_from_zero():
    # `entry != 0`: the entry's own != decides, not the opposite of its ==.
    assert Tarvel.last_two_losers((AlwaysEqual(0.0), 0, 0)) == [2, 3]


def test_patterns_keep_the_history_entries_they_collect():
    one, three = 1.0, 3.0
    found = Tarvel.last_two_hit([one, 0, three])
    assert found == [1.0, 3.0] and found[0] is one and found[1] is three
    assert Tarvel.two_and_last_one_hit([three])[1] is three
