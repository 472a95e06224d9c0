"""The host's answers that a live run tests for truth, tested as often and
in the order that its `if`s test them: the light state at each tick of a
pause (`if light and click: ... elif not light: ...` looks at it again when
it is dark, or light while click is unset), and the first-spin flag that the
bet selection hands back (`if not first_round:` before the pause and again
after it, on every pass, then once more when the spin is read).

The answers are objects whose truth tests go into the run's log and answer
as scripted, so that a test made too few times shows in the log and a
second answer that differs from the first shows in what the run does."""

import pytest

from live_run_fakes import LiveRun

SIMULATOR = "Orvane Simulator"


class ScriptedTruth:
    """An answer whose truth tests are logged as `name` with `args` and
    answer as the recorder is told."""

    def __init__(self, recorder, name, *args):
        self._recorder, self._name, self._args = recorder, name, args

    def __bool__(self):
        return self._recorder.record(self._name, self._args, {})


# ---- the light state in a pause ---------------------------------------------------------

def pause_with_light(live, answers):
    """A six-minute pause (360 ticks) on the simulator table whose is_light
    answers a new object at each call, tested for truth as `answers`
    scripts: tick -> the answers of its tests in turn, dark (False) for any
    other test. Tick -1 is the look before the run starts."""
    looks = []

    def is_light(casino, table):
        tick = len(looks) - 1
        looks.append(tick)
        return ScriptedTruth(live.recorder, "light.__bool__", tick)

    tests = {}

    def light_truth(tick):
        made = tests.setdefault(tick, [])
        made.append(None)
        scripted = answers.get(tick, [])
        return scripted[len(made) - 1] if len(made) <= len(scripted) else False

    live.answer("Kestrune.is_light", call=is_light)
    live.answer("light.__bool__", call=light_truth)
    live.run(number=[1, 6, "FTW"], table=SIMULATOR, goal=10, liveStats=True)


def ticks_shown(live):
    """Per tick of the pause: "?" for each truth test of the light, "c" for
    the keep-alive click, in order. Each test is of that tick's own answer."""
    calls = live.calls[live.names().index("Kestrune.get_base_units"):]
    ticks, current = [], ""
    for name, args, _ in calls:
        if name == "light.__bool__":
            assert args == (len(ticks),)
            current += "?"
        elif name == "Kestrune.click_on_black":
            current += "c"
        elif (name, args) == ("time.sleep", (0.8,)):
            ticks.append(current)
            current = ""
    return ticks


def clicks(ticks):
    return [i for i, made in enumerate(ticks) if "c" in made]


@pytest.mark.parametrize("answers, shown", [
    # dark all through: two looks a tick, no click
    ({}, {}),
    # light with click set: one look, then the click; dark after: two looks
    ({301: [True]}, {301: "?c"}),
    # light before tick 300: one look and no click, which unsets click
    ({0: [True], 1: [True, True]}, {0: "?", 1: "??"}),
    # light while click is unset: looked at again; dark at that second look
    # sets click, and the next light tick clicks
    ({301: [True], 302: [True, True], 303: [True, False], 304: [True]},
     {301: "?c", 302: "??", 303: "??", 304: "?c"}),
    # dark at the first look, light at the second: click is left unset
    ({301: [True], 302: [False, True], 303: [True, True]}, {301: "?c", 302: "??", 303: "??"}),
])
def test_the_light_is_tested_as_often_as_the_two_branches_test_it(monkeypatch, answers, shown):
    live = LiveRun(monkeypatch)
    live.numbers(5, 5)                                   # a pause before the second stake
    pause_with_light(live, answers)

    ticks = ticks_shown(live)
    assert len(ticks) == 360
    expected = ["??"] * 360
    for tick, made in shown.items():
        expected[tick] = made
    # what the run does with the answers, then how often it asked
    assert clicks(ticks) == clicks(expected)
    assert ticks == expected


# ---- the first-spin flag ---------------------------------------------------------------

SHOWN = {
    "first_round.__bool__": "?",
    "bet_on_dozens": "select",
    "Kestrune.get_base_units": "pause",
    "Kestrune.optimize_bet_placement": "stake",
    "Kestrune.result_check": "spin",
    "get_dozen": "dozen",
    "Kestrune.format_time": "end",
}


# Every spin is won (5: dozen 1 of [1, 2]); a goal of 5 ends the run at the
# first spin counted, staked or not.
@pytest.mark.parametrize("number, goal, truths, log", [
    # clear at each test: tested twice before the stake, once at the spin
    ([0, 0, "FTW"], 5, [], "select ? ? stake spin ? dozen dozen end"),
    # set at the second test: no stake, and the spin is still counted when
    # the third test finds the flag clear
    ([0, 0, "FTW"], 5, [False, True], "select ? ? spin ? dozen dozen end"),
    # set at the first test: no second test, no stake and no count
    ([0, 0, "FTW"], 5, [True, True], "select ? spin ?  select ? ? stake spin ? dozen dozen end"),
    # a pause between the two tests, with a selection of its own
    ([1, 0, "FTW"], 10, [], "select ? ? stake spin ? dozen dozen  select ? pause select ? stake spin ? dozen dozen"
                            " end"),
])
def test_the_first_spin_flag_is_tested_at_each_place_the_loop_asks(monkeypatch, number, goal, truths, log):
    live = LiveRun(monkeypatch)
    live.select(then=([1, 2], ScriptedTruth(live.recorder, "first_round.__bool__")))
    live.answer("first_round.__bool__", *truths, then=False)
    live.numbers(then=5)
    live.run(number=number, goal=goal)
    assert " ".join(SHOWN[name] for name in live.names() if name in SHOWN) == " ".join(log.split())
