"""A live run on recording fakes, for exact call traces.

`LiveRun` puts the recording fakes of tests/recording_host.py on the Tarvel
module, and adds what a live run needs besides: a bet selection, get_dozen
and print that go into the same log, a statistics window that records copies
of the lists it is handed (the run goes on changing its own), and a fixed
date. Everything the fakes log is one list of (name, args, kwargs) in call
order; `call(...)`, `host(...)`, `sleep(...)` build its entries.
"""

import builtins
import datetime as _datetime

import Tarvel
from module_texts import (DEFAULT_SENDER, LOST, RECORD_DATE_FORMAT, STRATEGY, TABLE_LIMIT, TIED,  # noqa: F401
                          WINDOW_CAPTION, WINDOW_ICON, WON, countdown)
from recording_host import FakeModule, FakeWindow, install_fakes, Recorder

CASINO, TABLE, CURRENCY = "Orvane Casino", "Lightning Roulette", "USD"
TO_ADDR, VERSION = "player@example.com", "host-7"
LIMITS = (50, 100, 150, 200, 300, 500, 500, 1000)   # element 5: one dozen
RUN_DATE = _datetime.datetime(2024, 3, 5, 21, 30)

real_get_dozen = Tarvel.get_dozen


def call(name, *args, **kwargs):
    return (name, args, kwargs)


def host(operation, *args):
    return call(f"Kestrune.{operation}", *args)


def sleep(seconds):
    return call("time.sleep", seconds)


def publish(title, spins, balances, stake):
    return [call("window.update_graph", title, spins, balances, stake), call("window.keep_alive")]


class CopyingWindow(FakeWindow):
    """Logs copies of the lists, and keeps the lists themselves in `lists`."""

    def __init__(self, recorder, *args):
        super().__init__(recorder, *args)
        self.lists = []

    def update_graph(self, title, spins, balances, stake):
        self.lists.append((spins, balances))
        return self._recorder.record("window.update_graph", (title, list(spins), list(balances), stake), {})


class FixedDate(_datetime.datetime):
    @classmethod
    def now(cls, tz=None):
        return RUN_DATE



# ---- the live run's texts: from tests/module_texts.py -----------------------------
# The strategy's name, the outcome labels, the countdown, the window's caption
# and icon and the report's default sender are imported above; the date of the
# records, for a run on RUN_DATE:
RUN_DAY = RUN_DATE.strftime(RECORD_DATE_FORMAT)


def open_window(initial_balance):
    """The call that opens the statistics window, with its caption and icon."""
    return call("Live_Graph.LiveGraph", WINDOW_CAPTION, STRATEGY, WINDOW_ICON, initial_balance)


class LiveRun:
    """Recording fakes on Tarvel and defaults for a short live run.

    The table answers: no light state, betting always open and closed when
    asked, the winning numbers given to `numbers`, the stake laid one chip per
    dozen ("Old way"). bet_on_dozens answers ([1, 2], False) and hands back
    the history it was given, unless `select` scripts it otherwise.
    """

    def __init__(self, monkeypatch, record_print=True):
        self.monkeypatch = monkeypatch
        self.recorder = recorder = Recorder()
        fakes = install_fakes(monkeypatch, Tarvel, recorder)
        self.clock = fakes["time"]
        self.windows = []
        self.histories = []          # the history objects bet_on_dozens was given

        def make_window(*args):
            recorder.record("Live_Graph.LiveGraph", args, {})
            window = CopyingWindow(recorder, *args)
            self.windows.append(window)
            return window

        monkeypatch.setattr(Tarvel, "Live_Graph", FakeModule(recorder, "Live_Graph", LiveGraph=make_window))
        monkeypatch.setattr(Tarvel, "bet_on_dozens", self._bet_on_dozens)
        monkeypatch.setattr(Tarvel, "get_dozen", self._get_dozen)
        monkeypatch.setattr(Tarvel, "datetime", FixedDate)
        monkeypatch.delenv("TARVEL_REPORT_SENDER", raising=False)
        if record_print:
            monkeypatch.setattr(builtins, "print", self._print)

        self.select()
        recorder.answer("Kestrune.max_bets", then=LIMITS)
        recorder.answer("Kestrune.is_light", then=False)
        recorder.answer("Kestrune.can_I_bet", then=True)
        recorder.answer("Kestrune.bet_time_closed", then=True)
        recorder.answer("Kestrune.result_check", then=0)
        recorder.answer("Kestrune.optimize_bet_placement", then="Old way")
        recorder.answer("Kestrune.find_best_combination", call=lambda casino, table, currency, per_dozen, version:
                        {per_dozen: 1})
        recorder.answer("Kestrune.get_base_units", then=[5, 1, 25])
        recorder.answer("Kestrune.format_time", call=lambda seconds: f"{seconds} s")

    # -- scripting -------------------------------------------------------------
    def numbers(self, *winning_numbers, then=0):
        """The winning numbers that result_check reads, one per spin."""
        self.recorder.answer("Kestrune.result_check", *winning_numbers, then=then)
        return self

    def select(self, *answers, then=([1, 2], False)):
        """What bet_on_dozens answers: (dozens, first_round) or
        (dozens, first_round, history to hand back)."""
        self.recorder.answer("bet_on_dozens", *answers, then=then)
        return self

    def answer(self, name, *values, **options):
        self.recorder.answer(name, *values, **options)
        return self

    # -- running ---------------------------------------------------------------
    def run(self, **arguments):
        """Tarvel_Strategy by keyword; by default a stake of 10 on 100 that
        stops at the first win."""
        given = dict(casino=CASINO, table=TABLE, currency=CURRENCY, base_unit=5, initial_balance=100,
                     goal=5, max_loss=50, number=[0, 0, "FTW"], to_addr=TO_ADDR, version=VERSION,
                     liveStats=False)
        given.update(arguments)
        self.arguments = given
        return Tarvel.Tarvel_Strategy(**given)

    # -- reading the log ---------------------------------------------------------
    @property
    def calls(self):
        return self.recorder.calls

    def names(self):
        return self.recorder.names()

    def of(self, name):
        return self.recorder.of(name)

    def between(self, first, last):
        """The log from the first call named `first` up to the first `last`
        after it, both included."""
        names = self.names()
        start = names.index(first)
        end = names.index(last, start)
        return self.calls[start:end + 1]

    def records(self):
        return [entry for entry in self.calls
                if entry[0] in ("Kestrune.save_balance", "Kestrune.save_data", "Kestrune.send_email")]

    # -- the fakes -------------------------------------------------------------
    def _bet_on_dozens(self, casino, table, option, results, first_round):
        self.histories.append(results)
        answer = self.recorder.record("bet_on_dozens", (casino, table, option, list(results), first_round), {})
        dozens, flag, *handed_back = answer
        return dozens, flag, handed_back[0] if handed_back else results

    def _get_dozen(self, result):
        self.recorder.record("get_dozen", (result,), {})
        return real_get_dozen(result)

    def _print(self, *values, **options):
        self.recorder.record("print", tuple(list(v) if isinstance(v, list) else v for v in values), options)
