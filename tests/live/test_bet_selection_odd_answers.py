"""The bet selection with a pattern answer that has no length, a history
that is no plain list, a first-spin flag that is no bool and an option that
is no plain str: it answers, or raises, exactly as the plain-Python
bet_on_dozens does (tests/hardening/reference.py) on the same scripted
table, handing back the caller's own objects where that does."""

import collections
import sys
import types
from pathlib import Path

import pytest

import Tarvel
from live_run_fakes import LiveRun
from option_codes import unknown_option_message
from recording_host import FakeClock, FakeModule, Recorder, install_fakes
from tracebacks import traceback_names

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "hardening"))

import reference  # noqa: E402

CASINO, TABLE = "Orvane Casino", "Lightning Roulette"
NEWEST_FIRST = [0, 17, 20, 5] + [30] * 9          # settles FTW at the fourth read


class OwnFailure(Exception):
    pass


class RaisingLength:
    def __len__(self):
        raise OwnFailure("no length")


def outcome(call):
    try:
        return "returned", call()
    except Exception as error:     # noqa: BLE001 - the outcome is compared
        return "raised", type(error), str(error)


def scripted(recorder):
    recorder.answer("Kestrune.result_check", call=lambda casino, table, position: NEWEST_FIRST[position - 1])
    return recorder


@pytest.mark.parametrize("casino, first_round, reads", [
    (CASINO, False, 0),            # a later spin
    ("Stake_us", True, 1),         # the single read
    (CASINO, True, 1),             # the history read, at its first read
])
@pytest.mark.parametrize("answer", [5, None, RaisingLength()])
def test_a_pattern_answer_without_a_length_fails_as_len_fails(monkeypatch, casino, first_round, reads, answer):
    recorder = scripted(Recorder())
    install_fakes(monkeypatch, Tarvel, recorder)
    monkeypatch.setattr(Tarvel, "last_two_hit", lambda lst: answer)
    got = outcome(lambda: Tarvel.bet_on_dozens(casino, TABLE, "FTW", [1], first_round))
    assert got == outcome(lambda: len(answer))
    assert len(recorder.of("Kestrune.result_check")) == reads


class History(list):
    """A list subclass whose appends and iteration are its own."""

    def append(self, item):
        super().append(("appended", item))

    def __iter__(self):
        return (entry[1] if isinstance(entry, tuple) else entry for entry in super().__iter__())


class UnlistableHistory(list):
    def __iter__(self):
        raise OwnFailure("cannot be copied")


@pytest.mark.parametrize("make_history", [collections.deque, History, UnlistableHistory, lambda: [2]])
@pytest.mark.parametrize("option", ["FTW", "SDFLD"])
def test_a_history_read_into_any_history_answers_as_the_plain_form(monkeypatch, make_history, option):
    ours, theirs = scripted(Recorder()), scripted(Recorder())
    install_fakes(monkeypatch, Tarvel, ours)
    host = types.SimpleNamespace(Kestrune=FakeModule(theirs, "Kestrune"), time=FakeClock(theirs))
    our_history, their_history = make_history(), make_history()

    got = outcome(lambda: Tarvel.bet_on_dozens(CASINO, TABLE, option, our_history, True))
    expected = outcome(lambda: reference.bet_on_dozens(host, CASINO, TABLE, option, their_history, True))
    assert got == expected
    assert ours.calls == theirs.calls
    assert repr(our_history) == repr(their_history)


def on_both_sides(monkeypatch, casino, make_option, history, first_round):
    """bet_on_dozens on the module and on the plain form, each with its own
    option from make_option(log), its own copy of the history and a table
    scripted alike: both outcomes, which must have made the same host calls
    and, through the option, the same logged calls."""
    ours, theirs = scripted(Recorder()), scripted(Recorder())
    install_fakes(monkeypatch, Tarvel, ours)
    host = types.SimpleNamespace(Kestrune=FakeModule(theirs, "Kestrune"), time=FakeClock(theirs))
    our_log, their_log = [], []
    our_option, their_option = make_option(our_log), make_option(their_log)
    raised = []

    def module_call():
        try:
            return Tarvel.bet_on_dozens(casino, TABLE, our_option, list(history), first_round)
        except Exception as error:
            raised.append(error)
            raise

    got = outcome(module_call)
    expected = outcome(lambda: reference.bet_on_dozens(host, casino, TABLE, their_option, list(history),
                                                       first_round))
    assert got == expected
    assert ours.calls == theirs.calls
    assert our_log == their_log
    if raised:
        assert traceback_names(raised[0]).count("Tarvel.bet_on_dozens") == 1
    return got, our_log


# ---- the first-spin flag: the caller's own object unless it is cleared -------------

class Flag:
    """A truthy flag that is neither a bool nor equal to one."""


FALSY_FLAGS = [0, None, "", [], 0.0, False]
TRUTHY_FLAGS = [1, "yes", [0], 2.5, Flag(), True]


@pytest.mark.parametrize("casino, option, history, first_round, kept", [
    # later spins: the flag is handed back as it came
    *[(CASINO, "FTW", [1, 0, 2], flag, True) for flag in FALSY_FLAGS],
    # a single read that settles nothing (a zero read): still the caller's flag
    *[("Stake_us", "FTW", [], flag, True) for flag in TRUTHY_FLAGS],
    # a single read that settles the choice, and a history read: cleared to False
    ("Stake_us", "FTTL", [2], "yes", False),
    (CASINO, "FTW", [], [0], False),
])
def test_the_flag_is_handed_back_as_the_callers_object_unless_the_selection_clears_it(
        monkeypatch, casino, option, history, first_round, kept):
    got, _ = on_both_sides(monkeypatch, casino, lambda log: option, history, first_round)
    assert got[0] == "returned"
    assert got[1][1] is (first_round if kept else False)


# ---- the option: asked with ==, code by code in the table's order ------------------

class Asked(str):
    """A str with its own ==: it logs each call, then answers what
    verdict(equal, log) makes of the text comparison."""

    def __new__(cls, text, log, verdict=lambda equal, log: equal):
        self = super().__new__(cls, text)
        self.log, self.verdict = log, verdict
        return self

    def __eq__(self, other):
        self.log.append(("==", other))
        return self.verdict(str.__eq__(self, other), self.log)

    __hash__ = str.__hash__


class Verdict:
    """An answer of == that is no bool: its truth test is logged, or raises."""

    def __init__(self, equal, log, raises=False):
        self.equal, self.log, self.raises = equal, log, raises

    def __bool__(self):
        self.log.append(("truth", self.equal))
        if self.raises:
            raise OwnFailure("no truth")
        return self.equal


def refuse(equal, log):
    raise OwnFailure("cannot compare")


@pytest.mark.parametrize("make_option, answer", [
    (lambda log: collections.UserString("FTW"), "returned"),
    (lambda log: collections.UserString("SDFLD"), "returned"),
    (lambda log: collections.UserString("ftw"), ValueError),
    (lambda log: Asked("SDFTD", log), "returned"),
    (lambda log: Asked("FTW ", log), ValueError),
    (lambda log: Asked("FTTL", log, refuse), OwnFailure),
    (lambda log: Asked("SDFLD", log, lambda equal, log: Verdict(equal, log)), "returned"),
    (lambda log: Asked("FTTL", log, lambda equal, log: Verdict(equal, log, raises=True)), OwnFailure),
    # NotImplemented: str's own == answers, by the text
    (lambda log: Asked("FTTL", log, lambda equal, log: NotImplemented), "returned"),
    (lambda log: Asked("ftw", log, lambda equal, log: NotImplemented), ValueError),
], ids=["UserString", "UserString-last-code", "UserString-unknown", "logged-eq", "logged-eq-unknown",
        "raising-eq", "non-bool-answer", "raising-truth", "not-implemented", "not-implemented-unknown"])
@pytest.mark.parametrize("casino, first_round", [(CASINO, False), (CASINO, True), ("Stake_us", True)])
def test_the_option_is_compared_with_each_code_by_its_own_equality(monkeypatch, make_option, answer, casino,
                                                                   first_round):
    got, _ = on_both_sides(monkeypatch, casino, make_option, [1, 0, 2], first_round)
    if answer == "returned":
        assert got[0] == "returned"
    else:
        assert got[:2] == ("raised", answer)
    if answer is ValueError:
        assert got[2] == unknown_option_message(make_option([]))


def test_an_option_asked_with_its_own_equality_meets_the_codes_once_each_in_order(monkeypatch):
    _, log = on_both_sides(monkeypatch, CASINO, lambda log: Asked("SDFLD", log, lambda equal, log:
                                                                  Verdict(equal, log)), [1], False)
    assert log == [("==", "FTW"), ("truth", False), ("==", "FTTL"), ("truth", False),
                   ("==", "SDFTD"), ("truth", False), ("==", "SDFLD"), ("truth", True)]


def test_the_live_run_checks_the_option_at_start_up_by_the_same_equality(monkeypatch):
    log = []
    live = LiveRun(monkeypatch)
    live.numbers(5)
    option = Asked("FTTL", log)
    live.run(number=[0, 0, option])
    assert log == [("==", "FTW"), ("==", "FTTL")]
    assert [args[2] for args in live.of("bet_on_dozens")] == [option]

    refused = LiveRun(monkeypatch)
    unknown = collections.UserString("fttl")
    with pytest.raises(ValueError) as raised:
        refused.run(number=[0, 0, unknown])
    assert str(raised.value) == unknown_option_message(unknown)
    assert refused.calls == []
