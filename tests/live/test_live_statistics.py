"""The live statistics switch: liveStats is tested for truth at each place
the run asks, at start-up, on every pass that selects, in a pause and twice
at the end, and what each test answers is obeyed there and then."""

import pytest

from live_run_fakes import LiveRun
from tracebacks import traceback_names

SIMULATOR = "Orvane Simulator"

# The log, cut to the truth tests ("?"), the window's calls and the steps
# they fall between.
SHOWN = {
    "liveStats.__bool__": "?",
    "Live_Graph.LiveGraph": "window",
    "window.update_graph": "update",
    "window.keep_alive": "alive",
    "window.run": "run",
    "bet_on_dozens": "select",
    "Kestrune.get_base_units": "pause",
    "Kestrune.format_time": "end",
    "Kestrune.send_email": "report",
}

UNBOUND = "cannot access local variable 'live_graph' where it is not associated with a value"


class ChangingTruth:
    """A liveStats whose truth tests go into the run's log and answer as
    scripted."""

    def __init__(self, recorder):
        self._recorder = recorder

    def __bool__(self):
        return self._recorder.record("liveStats.__bool__", (), {})


@pytest.fixture
def live(monkeypatch):
    live = LiveRun(monkeypatch)
    live.numbers(5, 5)              # two passes, a pause of no ticks before the second stake
    return live


def run_with_truths(live, *truths):
    live.answer("liveStats.__bool__", *truths, then=False)
    live.run(number=[1, 0, "FTW"], table=SIMULATOR, goal=10, liveStats=ChangingTruth(live.recorder))


def shown(live):
    return " ".join(SHOWN[name] for name in live.names() if name in SHOWN)


# Six truth tests in a whole run: start-up, the two passes, the pause, the
# last point and the window's loop.
@pytest.mark.parametrize("truths, log", [
    ([True] * 6, "? window update alive  ? update alive select  ? update alive select  pause ? update alive"
                 "  ? update alive end report  ? run"),
    # the window made at start-up is never fed again nor handed the loop
    ([True], "? window update alive  ? select  ? select  pause ?  ? end report  ?"),
    ([True, False, True, False, True, False],
     "? window update alive  ? select  ? update alive select  pause ?  ? update alive end report  ?"),
    ([True, False, False, False, False, True], "? window update alive  ? select  ? select  pause ?  ? end report"
                                               "  ? run"),
])
def test_each_truth_test_decides_its_own_step(live, truths, log):
    run_with_truths(live, *truths)
    assert shown(live) == " ".join(log.split())
    assert len(live.of("Kestrune.save_data")) == 1


# False at start-up leaves the window unmade: the first test that answers
# true afterwards reaches it, and nothing follows.
@pytest.mark.parametrize("truths, log", [
    ([False, True], "?  ?"),                                           # on the first pass
    ([False, False, False, True], "?  ? select  ? select  pause ?"),   # in the pause
    ([False] * 4 + [True], "?  ? select  ? select  pause ?  ?"),       # at the last point
    ([False] * 5 + [True], "?  ? select  ? select  pause ?  ? end report  ?"),   # at the window's loop
])
def test_a_window_never_made_fails_where_the_run_first_reaches_it(live, truths, log):
    with pytest.raises(UnboundLocalError) as raised:
        run_with_truths(live, *truths)
    assert str(raised.value) == UNBOUND
    names = traceback_names(raised.value)
    assert names[names.index("run_with_truths") + 1:] == ["run", "Tarvel.Tarvel_Strategy"]
    assert shown(live) == " ".join(log.split())
    assert live.names()[-1] == "liveStats.__bool__"
