"""Values of other types where a live run unpacks or appends: the host's
screen size is unpacked as `width, height = pyautogui.size()` unpacks it,
with the interpreter's own error for every way the unpacking can fail; the
stake's plan as `bets, doubles = ...` unpacks it, an exact tuple or list by
its items and a subclass through its own iterator; and a history that is no
list gets each read through its own append method."""

import pytest

import Tarvel
from live_run_fakes import LiveRun
from recording_host import Recorder, install_fakes


class Broken(Exception):
    pass


class IterRaises:
    def __iter__(self):
        raise Broken("no iterator")


class IterAnswersNoIterator:
    def __iter__(self):
        return 1920


class IterNone:
    __iter__ = None


def raising_after(*values):
    yield from values
    raise Broken(f"after {len(values)}")


SIZES = {
    "__iter__ raises": IterRaises,
    "__iter__ answers no iterator": IterAnswersNoIterator,
    "__iter__ is None": IterNone,
    "the first item raises": lambda: raising_after(),
    "the second item raises": lambda: raising_after(1920),
    "the item after two raises": lambda: raising_after(1920, 1080),
}


def plain_unpacking(value):
    width, height = value
    return width, height


@pytest.mark.parametrize("name", list(SIZES))
def test_a_screen_size_that_cannot_be_unpacked_fails_with_the_interpreter_s_error(monkeypatch, name):
    with pytest.raises(Exception) as plain:
        plain_unpacking(SIZES[name]())
    live = LiveRun(monkeypatch)
    live.answer("pyautogui.size", then=SIZES[name]())

    with pytest.raises(Exception) as raised:
        live.run()

    assert (type(raised.value), str(raised.value)) == (type(plain.value), str(plain.value))
    assert live.names() == ["pyautogui.size"]


BETS, DOUBLES = [1, 0], [0, 2]


class SwappedList(list):
    """A list subclass whose iterator gives its two items the other way round."""

    def __iter__(self):
        yield from (self[1], self[0])


class SwappedTuple(tuple):
    def __iter__(self):
        yield from (self[1], self[0])


PLANS = {
    "an exact tuple": lambda: (BETS, DOUBLES),
    "an exact list": lambda: [BETS, DOUBLES],
    "a list subclass, iterated": lambda: SwappedList([DOUBLES, BETS]),
    "a tuple subclass, iterated": lambda: SwappedTuple((DOUBLES, BETS)),
    "an exact list of three": lambda: [BETS, DOUBLES, []],
    "an exact list of one": lambda: [BETS],
    "an exact tuple of three": lambda: (BETS, DOUBLES, []),
}


def stake_trace(monkeypatch, plan):
    """The calls of a one-spin run whose stake's plan is `plan`, or the
    exception that ended it."""
    live = LiveRun(monkeypatch)
    live.answer("Kestrune.optimize_bet_placement", ([9], [9]), plan)
    live.numbers(0)
    try:
        live.run(max_loss=15)          # one spin, lost
    except Exception as error:
        return type(error), str(error)
    return live.calls


@pytest.mark.parametrize("name", list(PLANS))
def test_the_stake_s_plan_unpacks_as_the_interpreter_unpacks_it(monkeypatch, name):
    try:
        expected = stake_trace(monkeypatch, plain_unpacking(PLANS[name]()))
    except ValueError as error:
        expected = type(error), str(error)
    assert stake_trace(monkeypatch, PLANS[name]()) == expected


class History(list):
    """A history that notes every item appended to it."""

    def __init__(self, *items):
        super().__init__(items)
        self.appended = []

    def append(self, item):
        self.appended.append(item)
        super().append(item)


def test_a_history_of_another_type_gets_the_read_through_its_own_append(monkeypatch):
    recorder = Recorder()
    install_fakes(monkeypatch, Tarvel, recorder)
    recorder.answer("Kestrune.result_check", 8, 30)
    history = History()

    for dozen in (1, 3):  # of the winning numbers 8 and 30
        dozens, first_round, handed_back = Tarvel.bet_on_dozens("Stake_us", "Lightning Roulette", "FTW", history,
                                                                True)
        assert handed_back is history and history.appended[-1] == dozen
    assert history.appended == [1, 3] and history == [1, 3]
    assert (dozens, first_round) == ([1, 3], False)
