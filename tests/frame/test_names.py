"""Which name each call finds: a built-in function is found in Tarvel's
namespace first, then in its builtins, as a plain module's global is, and
a long estimate stops on an interrupt."""

import builtins
import itertools
import json
import signal
import sys
import types
from decimal import Decimal
from pathlib import Path

import pytest

import Tarvel

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "live"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "estimators"))

from live_run_fakes import LiveRun  # noqa: E402
from scripted_host import ScriptedWheel, table_of  # noqa: E402
from tracebacks import traceback_names  # noqa: E402

BUILTINS = ["open", "print", "round", "min", "max", "int", "range"]


def shadow(name, calls):
    """A stand-in for the built-in `name` that counts its calls and answers
    as the built-in in place at the moment of the call."""
    def shadowing(*args, **kwargs):
        calls.append(name)
        return getattr(builtins, name)(*args, **kwargs)
    return shadowing


def live_run_trace(monkeypatch, tmp_path):
    """A live run that reads its settings file (open, int), pauses with its
    countdown (min, range), prints its history (print) and ends (int)."""
    monkeypatch.setenv("APPDATA", str(tmp_path))
    settings = tmp_path / "Orvane_Roulette" / "form_data.txt"
    settings.parent.mkdir(parents=True, exist_ok=True)
    settings.write_text(json.dumps({"pause": "1", "mins": "1", "options_Tarvel": "FTW"}))
    live = LiveRun(monkeypatch)
    live.numbers(5, 5)
    live.run(number=0, goal=10, liveStats=True)
    assert settings.read_text() == "", "the run must have consumed its settings"
    return live.calls


def search_answer(monkeypatch, tmp_path):
    """The search over Decimal chips (round on objects, max) with its notice
    (print)."""
    printed = []
    monkeypatch.setattr(builtins, "print", lambda *values: printed.append(values))
    monkeypatch.setattr(Tarvel, "Kestrune", table_of(Decimal("0.5"), Decimal("1"), Decimal("5")))
    monkeypatch.setattr(Tarvel, "Percentages", ScriptedWheel(itertools.cycle([5, 30, 0, 14])).module)
    answer = Tarvel.Tarvel_Optimal_Base_Unit("c", "t", "USD", Decimal(10), Decimal(1), Decimal(2), "me")
    return answer, printed


def read_settings_answer(monkeypatch, tmp_path):
    path = tmp_path / "form_data.txt"
    path.write_text('{"pause": "2"}')
    return Tarvel.read_data_from_file(str(path))


# Each driver with the built-ins its calls use.
USES = [(live_run_trace, ["open", "print", "round", "min", "int", "range"]),
        (search_answer, ["print", "round", "max", "range"]),
        (read_settings_answer, ["open"])]


@pytest.mark.parametrize("driver, name", [(driver, name) for driver, names in USES for name in names])
def test_a_name_in_the_module_namespace_shadows_the_builtin(monkeypatch, tmp_path, name, driver):
    (tmp_path / "plain").mkdir()
    (tmp_path / "shadowed").mkdir()
    with pytest.MonkeyPatch.context() as plain:
        expected = driver(plain, tmp_path / "plain")
    calls = []
    monkeypatch.setattr(Tarvel, name, shadow(name, calls), raising=False)
    assert driver(monkeypatch, tmp_path / "shadowed") == expected
    assert calls, f"Tarvel.{name} was not called"


def test_the_module_namespace_keeps_no_builtin_after_a_shadow_is_removed():
    # The look-ups above read the namespace, never wrote it.
    assert not set(BUILTINS) & set(vars(Tarvel))


# ---- interrupts ------------------------------------------------------------------

def test_an_interrupt_stops_an_estimate_whose_spins_never_enter_the_interpreter(monkeypatch):
    """The spins come from a C iterator, so only the estimate itself can
    notice the interrupt (no other thread gets the interpreter meanwhile):
    it comes from a native thread of the probe, as Ctrl-C's does on either
    platform. Unnoticed, the estimate would run through its spins (about
    five seconds) and fail with StopIteration instead."""
    probe = pytest.importorskip("_tarvel_probe")
    spins = itertools.islice(itertools.cycle([5, 30, 5, 30, 0]), 10_000_000)
    monkeypatch.setattr(Tarvel, "Percentages", types.SimpleNamespace(spin_wheel=spins.__next__))
    monkeypatch.setattr(builtins, "print", lambda *values: None)
    interrupting = True

    def ctrl_c(signum, frame):
        if interrupting:
            raise KeyboardInterrupt

    # Set here, as a process started in the background may inherit SIGINT
    # ignored, and an ignored signal is never delivered. An interrupt not
    # handled until the estimate has ended is dropped: it fails this test
    # instead of stopping the whole session.
    previous = signal.signal(signal.SIGINT, ctrl_c)
    try:
        with probe.interrupt_after(0.05) as timer, pytest.raises(KeyboardInterrupt) as caught:
            Tarvel.Tarvel_Percentage(1, 1000, 1000, 1000, "me")
    finally:
        interrupting = False
        signal.signal(signal.SIGINT, previous)
    assert timer.fired
    # Raised inside the estimate, not by the interpreter once the spins ran out.
    assert caught.value.__context__ is None, caught.value.__context__
    assert "Tarvel.Tarvel_Percentage" in traceback_names(caught.value)
