"""What a replaced get_dozen answers, tested as `dozen == 1 or dozen == 2`:
ints of any size, int subclasses, other numbers, and objects whose
comparisons run code, fail, or give answers whose truth fails, decide the
spins and fail the run exactly as in the plain-Python rendering, with the
same comparisons made in the same order."""

import itertools
import types
from decimal import Decimal
from fractions import Fraction

import pytest

import Tarvel

# 10 staked 2 a spin: a won spin is +1, a lost one -2; the goal is 13, the floor 4.
AMOUNTS = (1, 10, 3, 6)


class Comparing:
    """An answer that logs what it is compared with and answers `eq(other)`."""

    def __init__(self, name, eq, log):
        self.name, self.eq, self.log = name, eq, log

    def __eq__(self, other):
        self.log.append((self.name, other))
        return self.eq(other)

    __hash__ = None


class LoggedInt(int):
    def __eq__(self, other):
        LOG.append(("LoggedInt", int(self), other))
        return int(self) == other

    __hash__ = int.__hash__


class Refused(Exception):
    pass


class Undecided:
    def __bool__(self):
        raise Refused("no truth")


def refuse(other):
    raise Refused(f"compared with {other!r}")


LOG = []

# name: the answer of every get_dozen call, made from the log
ANSWERS = {
    "1": lambda log: 1,
    "2": lambda log: 2,
    "3": lambda log: 3,
    "0": lambda log: 0,
    "2 ** 64": lambda log: 2 ** 64,
    "-(2 ** 70)": lambda log: -(2 ** 70),
    "2 ** 63 + 1, beyond a C long": lambda log: 2 ** 63 + 1,
    "True": lambda log: True,
    "False": lambda log: False,
    "an int subclass of 2": lambda log: LoggedInt(2),
    "an int subclass of 3": lambda log: LoggedInt(3),
    "1.0": lambda log: 1.0,
    "2.0": lambda log: 2.0,
    "2.5": lambda log: 2.5,
    "Decimal 2": lambda log: Decimal(2),
    "Fraction 1": lambda log: Fraction(1),
    "the str '1'": lambda log: "1",
    "None": lambda log: None,
    "equal to 2 only": lambda log: Comparing("equal to 2", lambda other: other == 2, log),
    "NotImplemented": lambda log: Comparing("NotImplemented", lambda other: NotImplemented, log),
    "a truthy non-bool": lambda log: Comparing("truthy", lambda other: [other], log),
    "fails with 1": lambda log: Comparing("fails", refuse, log),
    "fails with 2": lambda log: Comparing("fails with 2", lambda other: False if other == 1 else refuse(other), log),
    "an answer whose truth fails": lambda log: Comparing("undecided", lambda other: Undecided(), log),
}


def run(namespace, make_answer):
    """One Tarvel_Simulator(*AMOUNTS) of `namespace` whose get_dozen gives
    `make_answer(log)` at every spin: the outcome, the log, the spins."""
    log, spins = [], itertools.count()
    LOG.clear()
    namespace.Percentages = types.SimpleNamespace(spin_wheel=lambda: (next(spins), 7)[1])
    namespace.get_dozen = lambda result: (log.append(("get_dozen", result)), make_answer(log))[1]
    try:
        answer = namespace.Tarvel_Simulator(*AMOUNTS)
    except Exception as error:
        answer = (type(error), str(error))
    return answer, log + LOG, next(spins)


@pytest.mark.parametrize("case", list(ANSWERS))
def test_an_answer_of_get_dozen_decides_as_the_plain_comparisons_decide(monkeypatch, reference, case):
    for name in ("Percentages", "get_dozen"):
        monkeypatch.setattr(Tarvel, name, getattr(Tarvel, name))
        monkeypatch.setattr(reference, name, getattr(reference, name))
    expected = run(reference, ANSWERS[case])
    assert run(Tarvel, ANSWERS[case]) == expected


@pytest.mark.parametrize("case, answer, spins", [
    ("1", "yes", 3), ("2 ** 64", "no", 3), ("2 ** 63 + 1, beyond a C long", "no", 3), ("True", "yes", 3),
    ("an int subclass of 3", "no", 3), ("2.0", "yes", 3), ("2.5", "no", 3), ("Decimal 2", "yes", 3),
    ("fails with 2", (Refused, "compared with 2"), 1), ("an answer whose truth fails", (Refused, "no truth"), 1),
])
def test_the_answers_stated(monkeypatch, case, answer, spins):
    # the outcomes the table above compares, stated for a few
    for name in ("Percentages", "get_dozen"):
        monkeypatch.setattr(Tarvel, name, getattr(Tarvel, name))
    assert run(Tarvel, ANSWERS[case])[::2] == (answer, spins)
