"""Scripted live runs on the recording fakes, for fault injection.

Each scenario puts recording fakes on the Tarvel module for everything a
live run calls outside the module: Kestrune, time (also time.time()),
pyautogui, Live_Graph and the window, datetime, print, and in the settings
scenario os, json and open (recording proxies of the real ones over a real
file). Every such call is one entry of one log, so "the k-th host call" is
the k-th entry. The run's own bet_on_dozens and get_dozen stay the module's
own functions: their table reads are host calls of the log like any other.

The scenarios end by themselves (the goal or the stop-loss), whatever the
recorder is told to fail, so that no fault can turn a run into a hang.
"""

import builtins
import datetime as _datetime
import json as _json
import os as _os
import types

import Tarvel
from recording_host import FakeModule, FakeWindow, Recorder

LIMITS = (50, 100, 150, 200, 300, 500, 500, 1000)   # element 5: the limit on one dozen
RUN_DATE = _datetime.datetime(2024, 3, 5, 21, 30)
_real_open = builtins.open


def fresh_text(*parts):
    """A string made at run time: not interned, so not immortal, so its
    reference count shows what the run did with it."""
    return "".join(parts)


class Truthy:
    """A true value whose reference count means something (True is immortal)."""

    def __bool__(self):
        return True


class Falsy:
    def __bool__(self):
        return False


class RecordingClock(FakeModule):
    """`time`: time() and sleep() are both host calls of the log."""

    def __init__(self, recorder, start=1_000_000.0, on_sleep=None):
        super().__init__(recorder, "time")
        self.now = start
        self.on_sleep = on_sleep

    def time(self):
        self._recorder.record("time.time", (), {})
        return self.now

    def sleep(self, seconds):
        self._recorder.record("time.sleep", (seconds,), {})
        self.now += seconds
        if self.on_sleep is not None:
            self.on_sleep(seconds)


class RecordingDatetime:
    """The `datetime` class: now() is a host call; the date it gives is real."""

    def __init__(self, recorder):
        self._recorder = recorder

    def now(self, *args):
        self._recorder.record("datetime.now", args, {})
        return RUN_DATE


class RecordingProxy:
    """A real module or object whose calls go into the log before they run:
    os.path.join, os.environ[...], open(...).read() and so on."""

    def __init__(self, recorder, label, real):
        self._recorder = recorder
        self._label = label
        self._real = real

    # A with block finds these on the type, never through __getattr__.
    def __enter__(self):
        self._recorder.record(f"{self._label}.__enter__", (), {})
        self._real.__enter__()
        return self

    def __exit__(self, *error):
        self._recorder.record(f"{self._label}.__exit__", (), {})
        return self._real.__exit__(*error)

    def __getattr__(self, name):
        value = getattr(self._real, name)
        label = f"{self._label}.{name}"
        if isinstance(value, types.ModuleType) or name == "environ":
            return RecordingProxy(self._recorder, label, value)
        if callable(value) and not isinstance(value, type):
            recorder = self._recorder

            def operation(*args, **kwargs):
                recorder.record(label, (), {})   # no arguments kept: the log holds no references
                return value(*args, **kwargs)

            return operation
        return value

    def __getitem__(self, key):
        self._recorder.record(f"{self._label}[]", (), {})
        return self._real[key]


def recording_open(recorder):
    def open_file(*args, **kwargs):
        recorder.record("open", (), {})
        return RecordingProxy(recorder, "file", _real_open(*args, **kwargs))

    return open_file


class Scenario:
    """A live run with its script. `arguments` are made anew for every
    scenario object, of mortal objects, so that their reference counts can
    be compared before and after a run."""

    name = ""

    def __init__(self, monkeypatch, tmp_path):
        self.monkeypatch = monkeypatch
        self.tmp_path = tmp_path
        self.recorder = Recorder()
        self.windows = []
        self.install()
        self.arguments = self.make_arguments()

    # -- fakes -----------------------------------------------------------------
    def install(self):
        recorder = self.recorder
        mp = self.monkeypatch

        def make_window(*args):
            recorder.record("Live_Graph.LiveGraph", (), {})
            window = FakeWindow(recorder)
            self.windows.append(window)
            return window

        mp.setattr(Tarvel, "Kestrune", FakeModule(recorder, "Kestrune"))
        mp.setattr(Tarvel, "time", RecordingClock(recorder, on_sleep=self.on_sleep))
        mp.setattr(Tarvel, "Live_Graph", FakeModule(recorder, "Live_Graph", LiveGraph=make_window))
        mp.setattr(Tarvel, "pyautogui", FakeModule(recorder, "pyautogui"))
        mp.setattr(Tarvel, "datetime", RecordingDatetime(recorder))
        mp.setattr(builtins, "print", lambda *args, **kwargs: recorder.record("print", args, kwargs))
        recorder.answer("pyautogui.size", then=(1920, 1080))
        recorder.answer("Kestrune.max_bets", then=LIMITS)
        recorder.answer("Kestrune.get_base_units", then=[5, 1, 25])
        recorder.answer("Kestrune.find_best_combination",
                        call=lambda casino, table, currency, per_dozen, version: {per_dozen: 1})
        recorder.answer("Kestrune.format_time", call=lambda seconds: fresh_text(str(seconds), " s"))
        recorder.answer("Kestrune.optimize_bet_placement", call=self._placement_plan())
        self.script()

    def _placement_plan(self):
        """Alternates the two methods from one stake to the next: "Old way",
        then a chip-and-doubling plan (asked for twice), and so on."""
        state = {"stakes": 0, "second_call_due": False}

        def plan(casino, table, currency, dozens, stake, version):
            if state["second_call_due"]:
                state["second_call_due"] = False
                return ([stake / 2, 0], [0, 1])
            state["stakes"] += 1
            if state["stakes"] % 2 == 1:
                return "Old way"
            state["second_call_due"] = True
            return ([stake / 2, 0], [0, 1])

        return plan

    def on_sleep(self, seconds):
        pass

    def script(self):
        raise NotImplementedError

    def make_arguments(self):
        raise NotImplementedError

    # -- running ---------------------------------------------------------------
    def run(self):
        return Tarvel.Tarvel_Strategy(**self.arguments)

    def names(self):
        return self.recorder.names()


class EveryPathRun(Scenario):
    """Start-up wait (mute, two messages 7 s apart), the statistics window, a
    pass where betting is closed, both placement methods, a pause of 6
    minutes with one keep-alive click after tick 300 and a resynchronisation
    that reads the table's history again, then the goal and the run's end
    (records, report, window loop)."""

    name = "every-path"

    def script(self):
        recorder = self.recorder
        light = {"queries": 0}

        def is_light(casino, table):
            query = light["queries"]
            light["queries"] += 1
            if query < 3:                       # start-up: light, light, dark
                return query < 2
            tick = query - 3                    # then one query per pause tick
            return 290 <= tick <= 295 or 310 <= tick <= 315

        recorder.answer("Kestrune.is_light", call=is_light)
        recorder.answer("Kestrune.can_I_bet", False, then=True)
        recorder.answer("Kestrune.bet_time_closed", False, then=True)
        # History read 14, 5; spins: win, loss, win, win; the pause's history
        # read 14, 5; then wins to the goal.
        recorder.answer("Kestrune.result_check", 14, 5, 14, 30, 14, 14, 14, 5, then=14)

    def make_arguments(self):
        return dict(casino=fresh_text("Orvane", " Casino"), table=fresh_text("Lightning", " Roulette"),
                    currency=fresh_text("US", "D"), base_unit=float("5"), initial_balance=float("100"),
                    goal=float("20"), max_loss=float("50"), number=[4, 6, fresh_text("SD", "FTD")],
                    to_addr=fresh_text("player", "@example.com"), version=object(), liveStats=Truthy())


class SettingsFileRun(Scenario):
    """Settings from the run settings file, which is empty at first and is
    written while the run waits; the single-read table ("Stake_us"), no
    window, a pause without countdown whose resynchronisation reads one
    number, the stop-loss, and the run's end."""

    name = "settings-file"

    def install(self):
        super().install()
        recorder = self.recorder
        self.appdata = self.tmp_path / "appdata"
        self.settings_file = self.appdata / "Orvane_Roulette" / "form_data.txt"
        self.settings_file.parent.mkdir(parents=True, exist_ok=True)
        self.settings_file.write_text("")
        environment = dict(_os.environ, APPDATA=str(self.appdata))
        real_os = types.SimpleNamespace(path=_os.path, environ=environment, makedirs=_os.makedirs,
                                        stat=_os.stat)
        self.monkeypatch.setattr(Tarvel, "os", RecordingProxy(recorder, "os", real_os))
        self.monkeypatch.setattr(Tarvel, "json", RecordingProxy(recorder, "json", _json))
        self.monkeypatch.setattr(builtins, "open", recording_open(recorder))

    def on_sleep(self, seconds):
        # The host's form writes the settings while the run waits for them.
        if seconds == 0.1 and self.settings_file.stat().st_size == 0:
            self.settings_file.write_text('{"pause": "2", "mins": "3", "options_Tarvel": "FTTL"}')

    def script(self):
        recorder = self.recorder
        recorder.answer("Kestrune.is_light", then=False)
        recorder.answer("Kestrune.can_I_bet", then=True)
        recorder.answer("Kestrune.bet_time_closed", then=True)
        # Single reads settle FTTL at once: 5 gives [2, 3]; every spin is
        # in dozen 1 and loses, down to the stop-loss.
        recorder.answer("Kestrune.result_check", then=5)

    def make_arguments(self):
        return dict(casino=fresh_text("Stake", "_us"), table=fresh_text("Speed", " Roulette"),
                    currency=fresh_text("EU", "R"), base_unit=float("5"), initial_balance=float("100"),
                    goal=float("30"), max_loss=float("40"), number=0,
                    to_addr=fresh_text("player", "@example.com"), version=object(), liveStats=Falsy())


SCENARIOS = (EveryPathRun, SettingsFileRun)
