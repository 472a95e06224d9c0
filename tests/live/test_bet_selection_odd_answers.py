"""The bet selection with a pattern answer that has no length and with a
history that is no plain list: it answers, or raises, exactly as the
plain-Python bet_on_dozens does (tests/hardening/reference.py) on the
same scripted table."""

import collections
import sys
import types
from pathlib import Path

import pytest

import Tarvel
from recording_host import FakeClock, FakeModule, Recorder, install_fakes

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
