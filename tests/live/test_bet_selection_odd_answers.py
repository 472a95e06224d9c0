"""The bet selection with a pattern answer that has no length, a history
that is no plain list and a first-spin flag that is no bool: it answers, or raises, exactly as the plain-Python
bet_on_dozens does (tests/hardening/reference.py) on the same scripted
table, handing back the caller's own objects where that does."""

import collections
import sys
import types
from pathlib import Path

import pytest

import Tarvel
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
