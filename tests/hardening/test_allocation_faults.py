"""Every allocation of a representative call of every entry point, and of
the import of both modules, made to fail in turn: alone, and every
allocation from it on (allocation_sweep.py says what each point is held to
and how the harness keeps its own allocations out of the way).

The failures land wherever the call allocates: in the module's own code, in
the host's fakes it calls (their MemoryError is accepted like the module's),
and in CPython's own code it calls, whose errors other than MemoryError are
accepted only with an innermost traceback entry in the standard library
(os.environ.get's SystemError "error return without exception set") or one
of CPython's C-level messages (io's "can't allocate read lock"). The hosts
make no function while a fault is set (CPython 3.12 crashes when that
allocation fails) and hardly allocate, so that the points are the module's.

Leaks: each case is swept once more and the interpreter's live blocks must
come back (none for the calls that open no file, see OPENS_FILES). Under
PYTHONMALLOC=malloc (the sanitizer run) the interpreter counts no blocks:
that half is skipped there, and the sweeps take every STRIDE-th point.
"""

import builtins
import datetime
import functools
import itertools
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import types
from fractions import Fraction
from pathlib import Path

import pytest

import recording_host
import Tarvel
from install_demo import install_into_copy
from allocation_sweep import ALONE, FROM_K_ON, NO_TESTCAPI, Call, _testcapi, repeated_sweeps_growth, sweep
from figures import SANITIZED, record_figure
from module_functions import INSTALLER_FUNCTIONS
from module_texts import INSTALLER_ERROR_START
from recording_host import FakeModule, Recorder
from scripted_run import Falsy, Truthy, fresh_text

pytestmark = pytest.mark.skipif(_testcapi is None, reason=NO_TESTCAPI)

# Under the sanitizers every allocation costs several times more: every
# STRIDE-th point is swept there.
STRIDE = 3 if SANITIZED else 1
COUNTS_BLOCKS = sys.getallocatedblocks() > 0     # 0 under PYTHONMALLOC=malloc
# Live blocks a repeat of a case's two sweeps may leave. CPython's own io
# keeps one now and then when its allocations fail from some point on: a
# plain-Python open() and readlines() of a file, swept the same way, left
# 4 blocks over 6 repeats. The cases that open files may leave that much;
# the others nothing.
OPENS_FILES = {"Tarvel.read_data_from_file", "Tarvel.Tarvel_Strategy, the settings file and the stop-loss",
               *(f"Add_strategy_Tarvel.{operation}" for operation in INSTALLER_FUNCTIONS)}


class Printed:
    """print, replaced: the lines a call printed."""

    def __init__(self):
        self.lines = []

    def __call__(self, *args, **kwargs):
        self.lines.append(args)


class Wheel:
    """Percentages: a short seeded single-zero wheel, cycled (an iterator's
    __next__ allocates nothing: the numbers are small ints)."""

    def __init__(self, length=997, seed=21):
        rng = random.Random(seed)
        self.numbers = [rng.randrange(37) for _ in range(length)]
        self.reset()

    def reset(self):
        self.spin_wheel = itertools.cycle(self.numbers).__next__


# ---- the recording host, without closures --------------------------------------
# recording_host's fake modules make a function for every attribute they
# answer, which a failed allocation turns into a crash of the interpreter
# itself (see allocation_sweep.py): here they answer with a functools.partial,
# made in C.

def _record(recorder, name, *args, **kwargs):
    return recorder.record(name, args, kwargs)


class PartialFakeModule(FakeModule):
    def __getattr__(self, attribute):
        if attribute.startswith("__"):
            raise AttributeError(attribute)
        return functools.partial(_record, self._recorder, f"{self._module_name}.{attribute}")


# ---- the cases: one representative call of each entry point ---------------------

def pure(name, *args):
    def make(context):
        given = repr(args)

        def left(outcome):
            return None if repr(args) == given else f"the arguments are now {args!r}"

        return Call(getattr(Tarvel, name), args, arguments={f"argument {i}": a for i, a in enumerate(args)},
                    left=left)
    return make


def settings_file(context):
    path = context.tmp_path / "form_data.txt"
    text = '{"pause": "2", "mins": "3", "options_Tarvel": "FTW", "extra": [1.5, null, "x"]}'
    path.write_text(text)
    given = fresh_text(str(path))

    def left(outcome):
        return None if path.read_text() == text else f"the settings file now holds {path.read_text()!r}"

    return Call(Tarvel.read_data_from_file, (given,), arguments={"file_path": given}, left=left)


def bet_selection(context):
    recorder = Recorder()
    results = []

    def reset():
        recorder.calls.clear()
        recorder.answer("Kestrune.result_check", 14, 14, 30, then=5)
        results.clear()

    context.monkeypatch.setattr(recording_host, "FakeModule", PartialFakeModule)
    recording_host.install_fakes(context.monkeypatch, Tarvel, recorder)
    given = (fresh_text("Orv", "ane"), fresh_text("Lightning ", "Roulette"), fresh_text("FT", "W"), results, True)
    return Call(Tarvel.bet_on_dozens, given, reset=reset,
                arguments={"casino": given[0], "table": given[1], "option": given[2], "results": results},
                left=context.host_log_prefix(recorder))


def estimator(name, *args, chips=None):
    def make(context):
        wheel = Wheel()
        context.monkeypatch.setattr(Tarvel, "Percentages", wheel)
        if chips is not None:
            context.monkeypatch.setattr(Tarvel, "Kestrune",
                                        types.SimpleNamespace(get_base_units=lambda casino, table, currency: chips))

        def reset():
            wheel.reset()
            context.printed.lines.clear()

        return Call(getattr(Tarvel, name), args, reset=reset,
                    arguments={f"argument {i}": a for i, a in enumerate(args)}, left=context.printed_prefix())
    return make


class LeanHost:
    """Everything a live run calls outside the module, for the sweep:
    Kestrune, time, pyautogui, Live_Graph, its window and datetime in one
    object of plain methods answering from fixed scripts. It makes no
    function and hardly allocates (each call appends its name to `log`),
    so that the fault points are the module's own: a recording fake
    allocates several objects at every call, a thousand points a run.

    The script: start-up with the table lit twice (mute, two messages), a
    pass with betting closed, both placement methods in turn, the pause
    after every fourth counted spin, whose resynchronisation reads the
    history again, then the goal or the stop-loss, the records and the
    report. With `settings` the run's settings come from the run settings
    file, written by the host's form while the run waits for it."""

    LIMITS = (50, 100, 150, 200, 300, 500, 500, 1000)
    PLAN = ([float("5"), 0], [0, 1])        # a chip on each dozen, then one doubling
    CHIPS = {float("5"): 1}
    START = float("1000000")
    SCREEN = (1920, 1080)
    RUN_DATE = datetime.datetime(2024, 3, 5, 21, 30)

    def __init__(self, lights, can_bet, closed, readings, settings_file=None, settings=None):
        self.script = (lights, can_bet, closed, readings)
        self.settings_file, self.settings = settings_file, settings
        # A str: open() takes a Path's text through its __fspath__, whose
        # failed look-up under a fault it reports as a TypeError.
        self.settings_path = str(settings_file)
        self.log = []
        self.printed = []
        self.reset()

    def reset(self):
        self.log.clear()
        self.printed.clear()
        lights, can_bet, closed, readings = self.script
        self.lights, self.can_bet, self.closed, self.readings = map(iter, self.script)
        self.plans = itertools.cycle(("Old way", self.PLAN, self.PLAN))
        self.written = False
        if self.settings_file is not None:
            self.settings_file.write_text("")

    # Kestrune
    def max_bets(self, casino, table):
        self.log.append("max_bets")
        return self.LIMITS

    def is_light(self, casino, table):
        self.log.append("is_light")
        return next(self.lights, False)

    def mute(self, casino, table):
        self.log.append("mute")

    def speak_message(self):
        self.log.append("speak_message")

    def can_I_bet(self, casino, table):
        self.log.append("can_I_bet")
        return next(self.can_bet, True)

    def bet_time_closed(self, casino, table):
        self.log.append("bet_time_closed")
        return next(self.closed, True)

    def result_check(self, casino, table, position):
        self.log.append("result_check")
        return next(self.readings, 14)

    def optimize_bet_placement(self, casino, table, currency, dozens, stake, version):
        self.log.append("optimize_bet_placement")
        return next(self.plans)

    def find_best_combination(self, casino, table, currency, per_dozen, version):
        self.log.append("find_best_combination")
        return self.CHIPS

    def click_at_base_unit(self, casino, table, currency, chip, balance, initial_balance, version):
        self.log.append("click_at_base_unit")

    def click_on_twelve(self, casino, table, dozen):
        self.log.append("click_on_twelve")

    def click_at_double(self, casino, table, initial_balance, version):
        self.log.append("click_at_double")

    def click_on_black(self, casino, table):
        self.log.append("click_on_black")

    def click_at_undo(self, casino, table, balance, initial_balance):
        self.log.append("click_at_undo")

    def click_at(self, x, y):
        self.log.append("click_at")

    def get_base_units(self, casino, table, currency):
        self.log.append("get_base_units")
        return self.LIMITS

    def format_time(self, seconds):
        self.log.append("format_time")
        return "0 s"

    def save_balance(self, values):
        self.log.append("save_balance")

    def save_data(self, row):
        self.log.append("save_data")

    def send_email(self, casino, table, to_addr, result, currency, base_unit, initial_balance, balance, goal,
                   total_time, strategy, from_addr):
        self.log.append("send_email")

    # time
    def time(self):
        self.log.append("time")
        return self.START

    def sleep(self, seconds):
        self.log.append("sleep")
        if self.settings is not None and seconds == 0.1 and not self.written:
            with open(self.settings_path, "w") as file:     # the host's form
                file.write(self.settings)
            self.written = True

    # pyautogui
    def size(self):
        self.log.append("size")
        return self.SCREEN

    # Live_Graph and the window it opens
    def LiveGraph(self, title, strategy, icon, initial_balance):    # noqa: N802 - the host's name
        self.log.append("LiveGraph")
        return self

    def update_graph(self, title, spins, balances, stake):
        self.log.append("update_graph")

    def keep_alive(self):
        self.log.append("keep_alive")

    def run(self):
        self.log.append("run")

    # datetime
    def now(self):
        self.log.append("now")
        return self.RUN_DATE


def live_run(settings):
    def make(context):
        if settings:
            appdata = context.tmp_path / "appdata"
            (appdata / "Orvane_Roulette").mkdir(parents=True)
            context.monkeypatch.setenv("APPDATA", str(appdata))
            host = LeanHost(lights=(False,), can_bet=(), closed=(), readings=(),
                            settings_file=appdata / "Orvane_Roulette" / "form_data.txt",
                            settings='{"pause": "2", "mins": "3", "options_Tarvel": "FTTL"}')
            # Single reads settle FTTL at once: 5 gives [2, 3]; every spin
            # is in dozen 1 and loses, down to the stop-loss.
            host.script = (host.script[0], (), (), itertools.repeat(5))
            given = dict(casino=fresh_text("Stake", "_us"), table=fresh_text("Speed", " Roulette"),
                         currency=fresh_text("EU", "R"), base_unit=float("5"), initial_balance=float("100"),
                         goal=float("30"), max_loss=float("40"), number=0,
                         to_addr=fresh_text("player", "@example.com"), version=object(), liveStats=Falsy())
        else:
            # History read 14, 5; spins: win, loss, win, win; the pause's
            # history read 14, 5; then wins to the goal.
            host = LeanHost(lights=(True, True, False), can_bet=(False,), closed=(False,),
                            readings=(14, 5, 14, 30, 14, 14, 14, 5))
            given = dict(casino=fresh_text("Orvane", " Casino"), table=fresh_text("Lightning", " Roulette"),
                         currency=fresh_text("US", "D"), base_unit=float("5"), initial_balance=float("100"),
                         goal=float("20"), max_loss=float("50"), number=[4, 1, fresh_text("SD", "FTD")],
                         to_addr=fresh_text("player", "@example.com"), version=object(), liveStats=Truthy())
        for name in ("Kestrune", "time", "pyautogui", "Live_Graph", "datetime"):
            context.monkeypatch.setattr(Tarvel, name, host)
        context.monkeypatch.setattr(builtins, "print", host.printed.append)
        real_read = Tarvel.read_data_from_file

        def read_data_from_file(file_path):
            # The module's own, looked up in its namespace at each read: a
            # read that gave settings is logged.
            data = real_read(file_path)
            if data is not None:
                host.log.append("settings read")
            return data

        context.monkeypatch.setattr(Tarvel, "read_data_from_file", read_data_from_file)
        clean = []

        def left(outcome):
            names = host.log[:]
            if not clean:
                clean.append(names)     # the first call checked is the unfaulted one
                return None
            expected = clean[0]
            if names != expected[:len(names)]:
                at = next((i for i, (a, b) in enumerate(zip(names, expected, strict=False)) if a != b),
                          len(expected))
                return f"host call {at} is {names[at:at + 2]}, the clean run's {expected[at:at + 2]}"
            if outcome == "answered" and names != expected:
                return f"answered after {len(names)} host calls, the clean run {len(expected)}"
            if host.written:
                text = host.settings_file.read_text()
                if text not in ("", host.settings):
                    return f"the settings file holds {text!r}"
                if text == "" and "settings read" not in names:
                    return "the settings file was emptied before the run read it"
            return None

        return Call(Tarvel.Tarvel_Strategy, tuple(given.values()), arguments=given, reset=host.reset, left=left)
    return make


OPERATIONS = INSTALLER_FUNCTIONS
PAGE = b"head\nANCHOR here\none\ntwo\nthree\ntail\n"


def unremovable_copy(call, folder, others, kept, rewrites=1):
    """Whether the copies left beside the page are the one a rewrite cannot
    help leaving: every allocation failing from the first after mkstemp
    made the copy on, its removal cannot be made (any removal must encode
    the copy's path for the file system, an allocation; the module encodes
    it at once, so that a later fault leaves nothing). Such a copy is
    empty, and there is one point of it per rewrite, "from k on" only."""
    if call.mode != FROM_K_ON or len(others) != 1 or os.path.getsize(os.path.join(folder, others[0])) != 0:
        return False
    kept.add(call.point)
    return len(kept) <= rewrites


def installer_operation(operation):
    def make(context):
        folder = context.quick_folder / "page"
        folder.mkdir()
        path = folder / "page.txt"
        printed = Printed()
        context.monkeypatch.setattr(builtins, "print", printed)

        def reset():
            for name in os.listdir(folder):     # what a point left is reported once
                if name != "page.txt":
                    os.remove(folder / name)
            path.write_bytes(PAGE)
            printed.lines.clear()

        reset()
        getattr(context.installer, operation)(str(path), "\nT\n", "ANCHOR")
        patched = path.read_bytes()
        assert patched != PAGE and printed.lines == []
        given = (fresh_text(str(path)), fresh_text("\nT", "\n"), fresh_text("ANC", "HOR"))
        kept = set()

        def left(outcome):
            if call.point == 0:
                kept.clear()    # a sweep begins
            now = path.read_bytes()
            if now not in (PAGE, patched):
                return f"the page holds {now!r}"
            others = sorted(set(os.listdir(folder)) - {"page.txt"})
            if others and not unremovable_copy(call, folder, others, kept):
                return f"left beside the page: {others}"
            lines = printed.lines
            call.kind = ("left a copy no code could remove" if others else
                         "printed its error, the page as it was" if lines else None)
            if outcome == "answered":
                if lines and now != PAGE:
                    return f"printed {lines} after patching the page"
                if not lines and now != patched:
                    return "answered silently without patching the page"
            if len(lines) > 1 or (lines and not str(lines[0][0]).startswith(INSTALLER_ERROR_START)):
                return f"printed {lines}"
            return None

        call = Call(getattr(context.installer, operation), given, reset=reset,
                    arguments=dict(zip(("file_path", "code_to_add", "target_line"), given, strict=True)), left=left)
        return call
    return make


CASES = {
    "Tarvel.get_dozen": pure("get_dozen", float("14.5")),
    "Tarvel.last_two_hit": pure("last_two_hit", [1, 2, 0, 2, 3]),
    "Tarvel.last_two_losers": pure("last_two_losers", [1, 0, 3, 0]),
    "Tarvel.two_and_last_one_hit": pure("two_and_last_one_hit", [3, 2, 2]),
    "Tarvel.two_and_last_one_non_hit": pure("two_and_last_one_non_hit", [1, 2, 2]),
    "Tarvel.process_data": pure("process_data", {"pause": "2", "mins": "3", "options_Tarvel": "FTW"}),
    "Tarvel.read_data_from_file": settings_file,
    "Tarvel.bet_on_dozens": bet_selection,
    "Tarvel.Tarvel_Simulator, floats": estimator("Tarvel_Simulator", float("1"), float("10"), float("3"), float("6")),
    "Tarvel.Tarvel_Simulator, ints": estimator("Tarvel_Simulator", 1, 10, 3, 6),
    "Tarvel.Tarvel_Simulator, Fractions": estimator("Tarvel_Simulator", Fraction(1), Fraction(10), Fraction(3),
                                                    Fraction(6)),
    "Tarvel.Tarvel_Percentage": estimator("Tarvel_Percentage", float("2.5"), float("100"), float("10"), float("20"),
                                          fresh_text("play", "er"), True),
    "Tarvel.Tarvel_Optimal_Base_Unit": estimator("Tarvel_Optimal_Base_Unit", fresh_text("Orv", "ane"),
                                                 fresh_text("Orvane ", "Simulator"), fresh_text("US", "D"),
                                                 float("10"), float("2"), float("4"), fresh_text("play", "er"),
                                                 chips=[float("2"), 1, float("50")]),
    "Tarvel.Tarvel_Strategy, a pause and the goal": live_run(settings=False),
    "Tarvel.Tarvel_Strategy, the settings file and the stop-loss": live_run(settings=True),
    **{f"Add_strategy_Tarvel.{operation}": installer_operation(operation) for operation in OPERATIONS},
}


class Context:
    def __init__(self, monkeypatch, tmp_path, installer, quick_folder=None):
        self.monkeypatch = monkeypatch
        self.tmp_path = tmp_path
        self.quick_folder = quick_folder or tmp_path
        self.installer = installer
        self.printed = Printed()
        monkeypatch.setattr(builtins, "print", self.printed)

    def printed_prefix(self):
        """A check that the lines printed are the first ones of the clean call."""
        clean = []

        def left(outcome):
            lines = self.printed.lines[:]
            if not clean:
                clean.append(lines)
                return None
            if lines != clean[0][:len(lines)] or (outcome == "answered" and lines != clean[0]):
                return f"printed {lines}"
            return None
        return left

    def host_log_prefix(self, recorder):
        clean = []

        def left(outcome):
            names = recorder.names()
            if not clean:
                clean.append(names)
                return None
            if names != clean[0][:len(names)] or (outcome == "answered" and names != clean[0]):
                return f"host calls {names} against the clean run's {clean[0]}"
            return None
        return left


@pytest.fixture
def quick_folder(tmp_path):
    """A folder in memory where there is one (/dev/shm): the installer's
    rewrite syncs its copy to the disk, which a loaded disk makes slow, and
    the sweeps rewrite a file some two thousand times."""
    if not os.path.isdir("/dev/shm") or not os.access("/dev/shm", os.W_OK):
        yield tmp_path
        return
    folder = tempfile.mkdtemp(prefix="tarvel-sweep-", dir="/dev/shm")
    yield Path(folder)
    shutil.rmtree(folder, ignore_errors=True)


@pytest.mark.parametrize("case", CASES)
def test_every_allocation_of_a_call_may_fail(case, monkeypatch, tmp_path, installer, quick_folder):
    context = Context(monkeypatch, tmp_path, installer, quick_folder)
    call = CASES[case](context)
    entry = case.split(",")[0]
    try:
        call.reset()
        call.function(*call.args)          # caches, interned names, free lists
        call.left("answered")              # the clean call's record for the checks
        started = time.perf_counter()
        alone = sweep(call, entry, ALONE, stride=STRIDE)
        onwards = sweep(call, entry, FROM_K_ON, stride=STRIDE, count=alone.end)
        seconds = time.perf_counter() - started
        problems = alone.problems + onwards.problems
        assert not problems, "\n".join(problems[:20])
        figures = [(result.mode, result.summary()) for result in (alone, onwards)]
        if COUNTS_BLOCKS:
            grown = repeated_sweeps_growth(call, alone, onwards, stride=STRIDE)
            problems = alone.problems + onwards.problems
            assert not problems, "\n".join(problems[:20])
            tolerance = 2 if case in OPENS_FILES else 0
            assert grown <= tolerance, f"{grown} live blocks more after sweeping the call again"
    finally:
        call.close()
    for mode, summary in figures:
        record_figure(f"allocation sweep, {case}, {mode}", summary,
                      f"{seconds:.1f} s for both" + (f", a stride of {STRIDE}" if STRIDE > 1 else "") +
                      ("" if COUNTS_BLOCKS else "; leaks not counted: PYTHONMALLOC=malloc counts no blocks"))


# ---- the imports ------------------------------------------------------------------

IMPORT_SWEEP = Path(__file__).with_name("import_sweep.py")
HOST_PAGE = Path(__file__).resolve().parents[2] / "host" / "ui"
# The installer's execute step is its whole install: four rewrites, each
# swept point by point above; its import is swept at every third point
# (every point: a minute on the 2-core machine).
IMPORT_STRIDES = {("Add_strategy_Tarvel", "exec", "fresh"): 3 * STRIDE}


@pytest.mark.parametrize(("module", "step", "page_state"), [
    ("Tarvel", "create", None), ("Tarvel", "exec", None),
    ("Add_strategy_Tarvel", "create", "fresh"), ("Add_strategy_Tarvel", "exec", "fresh"),
    # Installing again: every step finds its text there already.
    ("Add_strategy_Tarvel", "exec", "installed"),
])
def test_a_failed_import_leaves_no_module_and_the_next_one_succeeds(module, step, page_state, quick_folder):
    page = quick_folder / "ui"
    if page_state == "installed":
        install_into_copy(page)
    else:
        shutil.copytree(HOST_PAGE, page)
    stride = IMPORT_STRIDES.get((module, step, page_state), STRIDE)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))   # the same modules
    started = time.perf_counter()
    done = subprocess.run([sys.executable, str(IMPORT_SWEEP), module, step, str(stride), str(page)],
                          capture_output=True, text=True, env=env, cwd=quick_folder, timeout=1800)
    seconds = time.perf_counter() - started
    assert done.returncode == 0, done.stderr[-3000:]
    reports = [json.loads(line) for line in done.stdout.splitlines()]
    problems = [problem for report in reports for problem in report["problems"]]
    assert not problems, "\n".join(problems[:20])
    assert [report["mode"] for report in reports] == [ALONE, FROM_K_ON], done.stdout
    assert reports[0]["points"] > 0
    for report in reports:
        outcomes = ", ".join(f"{n} {outcome}" for outcome, n in sorted(report["outcomes"].items()))
        notes = [f"{report['ran_out']} after the run of failures ran out"] if report["ran_out"] else []
        notes += [f"{report['unremovable_copies']} copies no code could remove"] if report["unremovable_copies"] else []
        over = f" over an {page_state} page" if page_state == "installed" else ""
        record_figure(f"allocation sweep, import of {module}{over}, its {step} step, {report['mode']}",
                      f"{report['points']} points: {outcomes}" + "".join(f"; {note}" for note in notes),
                      f"{seconds:.1f} s for both" + (f", a stride of {stride}" if stride > 1 else ""))
