"""A live run that fails ends at once: the host's exception comes out
unchanged, with one traceback entry of the run, and nothing is recorded or
reported after it."""

import pytest

import Tarvel
from live_run_fakes import LiveRun
from tracebacks import traceback_names

REAL_BET_ON_DOZENS = Tarvel.bet_on_dozens

# The kinds of call the scripted run below makes, each made to fail in turn:
# the host's operations, the statistics window's, the module's own
# functions and the built-ins it calls.
CALL_KINDS = (
    "pyautogui.size", "Kestrune.max_bets", "Kestrune.is_light", "Kestrune.mute", "Kestrune.speak_message",
    "Live_Graph.LiveGraph", "window.update_graph", "window.keep_alive", "Kestrune.can_I_bet", "bet_on_dozens",
    "print", "Kestrune.optimize_bet_placement", "Kestrune.find_best_combination", "Kestrune.click_at_base_unit",
    "Kestrune.click_on_twelve", "time.sleep", "Kestrune.bet_time_closed", "Kestrune.result_check", "get_dozen",
    "Kestrune.get_base_units", "Kestrune.click_on_black", "Kestrune.click_at_undo", "Kestrune.click_at",
    "Kestrune.click_at_double", "Kestrune.format_time", "Kestrune.save_balance", "Kestrune.save_data",
    "Kestrune.send_email", "window.run",
)


def script_a_run_with_every_kind_of_call(live):
    """Start-up in the light state, a first stake by chip counts, a pause of
    six minutes with one keep-alive click and a resynchronisation, a second
    stake by chips and doublings, the end with the window."""
    live.answer("Kestrune.is_light", True, False, *[tick == 301 for tick in range(360)], then=False)
    live.answer("Kestrune.optimize_bet_placement", "Old way", ([5], [1]), ([5], [1]))
    live.numbers(5, 5)
    return dict(number=[1, 6, "FTW"], goal=10, liveStats=True)


@pytest.fixture(scope="module")
def whole_run_trace():
    monkeypatch = pytest.MonkeyPatch()
    try:
        live = LiveRun(monkeypatch)
        live.run(**script_a_run_with_every_kind_of_call(live))
        return live.names()
    finally:
        monkeypatch.undo()


def first_of_each_kind(names):
    seen = {}
    for index, name in enumerate(names):
        seen.setdefault(name, index)
    return seen


def test_the_scripted_run_makes_every_kind_of_call(whole_run_trace):
    assert set(CALL_KINDS) - set(whole_run_trace) == set(), "kinds the run never calls"


@pytest.mark.parametrize("kind", CALL_KINDS)
@pytest.mark.parametrize("occurrence", ["first", "last"])
def test_a_failing_call_ends_the_run_there_with_the_same_exception(monkeypatch, whole_run_trace, kind,
                                                                   occurrence):
    indexes = [i for i, name in enumerate(whole_run_trace) if name == kind]
    failing = indexes[0] if occurrence == "first" else indexes[-1]
    live = LiveRun(monkeypatch)
    arguments = script_a_run_with_every_kind_of_call(live)
    live.recorder.fail_at(failing)

    with pytest.raises(Exception) as raised:
        live.run(**arguments)

    assert raised.value is live.recorder.failure
    names = traceback_names(raised.value)
    assert names.count("Tarvel.Tarvel_Strategy") == 1
    assert names[names.index("run") + 1] == "Tarvel.Tarvel_Strategy"
    # Nothing after the failing call: no further table action, no record, no report.
    assert len(live.calls) == failing + 1
    assert live.names() == whole_run_trace[:failing + 1]


def test_an_error_inside_the_bet_selection_keeps_both_entries_in_call_order(monkeypatch):
    live = LiveRun(monkeypatch)
    monkeypatch.setattr(Tarvel, "bet_on_dozens", REAL_BET_ON_DOZENS)
    live.recorder.fail_at(5)            # the selection's first read of the table's history
    with pytest.raises(Exception) as raised:
        live.run()
    assert live.names()[-2:] == ["time.sleep", "Kestrune.result_check"]
    assert raised.value is live.recorder.failure
    names = traceback_names(raised.value)
    assert names[names.index("run") + 1:names.index("run") + 3] == ["Tarvel.Tarvel_Strategy", "Tarvel.bet_on_dozens"]
    assert live.records() == []


@pytest.mark.parametrize("name, calls_before", [
    ("time", 0),                       # the start time is the first thing asked
    ("pyautogui", 0),
    ("Kestrune", 1),
    ("Live_Graph", 3),
    ("bet_on_dozens", 9),
    ("get_dozen", 22),
])
def test_a_name_the_host_deleted_fails_with_name_error_when_the_run_reaches_it(monkeypatch, name, calls_before):
    live = LiveRun(monkeypatch)
    live.numbers(5)
    monkeypatch.delattr(Tarvel, name)
    with pytest.raises(NameError, match=f"^name '{name}' is not defined$"):
        live.run(liveStats=True)
    assert len(live.calls) == calls_before
    assert live.records() == []


class Unanswerable:
    def __bool__(self):
        raise ZeroDivisionError("no truth here")


@pytest.mark.parametrize("operation", ["Kestrune.is_light", "Kestrune.can_I_bet", "Kestrune.bet_time_closed"])
def test_an_answer_without_a_truth_value_ends_the_run(monkeypatch, operation):
    live = LiveRun(monkeypatch)
    live.answer(operation, then=Unanswerable())
    with pytest.raises(ZeroDivisionError, match="^no truth here$"):
        live.run()
    assert live.names()[-1] == operation and live.records() == []


@pytest.mark.parametrize("answer, error", [
    (([1, 2], False), ValueError),                     # two values, not three
    (None, TypeError),
])
def test_a_selection_that_is_not_three_values_ends_the_run(monkeypatch, answer, error):
    live = LiveRun(monkeypatch)
    monkeypatch.setattr(Tarvel, "bet_on_dozens", lambda *args: answer)
    with pytest.raises(error):
        live.run()
    assert live.names()[-1] == "Kestrune.can_I_bet" and live.records() == []
