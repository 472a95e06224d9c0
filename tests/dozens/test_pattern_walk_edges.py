"""The history patterns on histories at the edges of the walk: whole
numbers too large for a machine integer, a list that an entry's comparison
shortens, a sequence whose reversed iterator fails part-way. Each answers,
or raises, exactly as the plain-Python pattern does."""

import sys
from pathlib import Path

import pytest

import Tarvel
from module_functions import PATTERNS

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "hardening"))

import reference  # noqa: E402

class WalkFailure(Exception):
    pass


def outcome(call):
    """What a call gave, comparable across two histories made alike: an
    answer's entries by type and value (a Shortening entry by its type)."""
    try:
        answer = call()
    except Exception as error:     # noqa: BLE001 - the outcome is compared
        return "raised", type(error), str(error)
    return "returned", type(answer), [(type(entry), None if isinstance(entry, Shortening) else entry)
                                      for entry in answer]


class Shortening:
    """An entry whose comparisons cut the history it is in down to its
    first entry: a walk newest first then stands past the list's end."""

    def __init__(self):
        self.history = None

    def __eq__(self, other):
        del self.history[1:]
        return False

    __ne__ = __eq__
    __hash__ = object.__hash__


def shortened_history():
    entry = Shortening()
    entry.history = [3, 1, 1, entry]
    return entry.history


class FailingReversal:
    """A sequence whose reversed iterator gives `items`, then fails."""

    def __init__(self, *items):
        self.items = items

    def __reversed__(self):
        yield from self.items
        raise WalkFailure("the walk broke off")


HISTORIES = [
    lambda: [2**64, 0],                    # beyond a machine integer on every platform
    lambda: [1, -2**70, 0],
    lambda: [3, 2**63],
    shortened_history,
    lambda: FailingReversal(0),
    lambda: FailingReversal(0, 2, 0),
]


@pytest.mark.parametrize("name", PATTERNS)
@pytest.mark.parametrize("make_history", HISTORIES)
def test_patterns_at_the_edges_of_the_walk_answer_as_their_plain_form(name, make_history):
    got = outcome(lambda: getattr(Tarvel, name)(make_history()))
    expected = outcome(lambda: getattr(reference, name)(make_history()))
    assert got == expected
