"""Every function of both modules driven with wrong types and odd values.

The only outcomes allowed are the documented result or an exception of the
interpreter (or the odd object's own exception, passed through), never a
SystemError, a crash or a hang; and a call takes no reference it keeps.
Where a plain-Python rendering of the function exists (reference.py), the
module must answer exactly as it does: the same value, or an exception of
the same type with the same text.

Bounds that keep every example finite: the estimators' spin draw raises
SpinLimit after 300 spins (a huge goal or a balance that a stake cannot
move would otherwise legitimately play on), and the live run's host raises
HostLimit at its 600th call (a table whose betting never opens waits for
ever). The suite's watchdog ends the process with every thread's stack if
an example hangs all the same.
"""

import builtins
import os
import re
import sys
import types

import pytest
from hypothesis import HealthCheck, event, given, settings
from hypothesis import strategies as st

import Tarvel
import reference
from figures import SANITIZED, record_figure
from odd_values import DOZENS, ODD_OBJECTS, OddFailure, RaisingFloat, amounts, fresh, histories, odd_values, scalars
from option_codes import OPTION_CODES
from module_functions import INSTALLER_FUNCTIONS, PATTERNS
from module_texts import INSTALLER_ERROR_START, TARGET_NOT_FOUND_START
from recording_host import FakeModule, FakeWindow, Recorder
from refcounts import changed_counts, counts
from tracebacks import traceback_names

EXAMPLES = 40 if SANITIZED else 250
SLOW_EXAMPLES = 15 if SANITIZED else 80
TRIED = {}


def examples(n):
    return settings(max_examples=n, deadline=None, database=None,
                    suppress_health_check=[HealthCheck.too_slow, HealthCheck.filter_too_much,
                                           HealthCheck.function_scoped_fixture])


@pytest.fixture(scope="module", autouse=True)
def bad_inputs_tried():
    yield
    record_figure("bad inputs tried", sum(TRIED.values()),
                  ", ".join(f"{name} {count}" for name, count in sorted(TRIED.items())))


def tried(name):
    TRIED[name] = TRIED.get(name, 0) + 1


def mortal(values):
    """The values whose reference count can move (3.12: small ints, None,
    bools and interned strings are immortal)."""
    return {str(i): value for i, value in enumerate(values) if sys.getrefcount(value) < 2**30}


def outcome(call):
    try:
        value = call()
    except Exception as error:        # noqa: BLE001 - the outcome is compared
        return ("raised", type(error), error)
    return ("returned", type(value), value)


def forget(*outcomes):
    """Drops the tracebacks of raised outcomes: their frames hold arguments."""
    for raised in outcomes:
        if raised[0] == "raised":
            raised[2].__traceback__ = None


def same(a, b):
    return a is b or a == b


def check_module_outcome(got, entry):
    """No SystemError, and an exception carries the function's entry."""
    if got[0] == "raised":
        error = got[2]
        assert not isinstance(error, SystemError), repr(error)
        assert entry in traceback_names(error), (entry, traceback_names(error))


def check_against_reference(got, expected, entry):
    check_module_outcome(got, entry)
    assert got[0] == expected[0], (got, expected)
    assert got[1] is expected[1], (got, expected)
    if got[0] == "raised":
        assert str(got[2]) == str(expected[2]), (got, expected)
    else:
        assert same(got[2], expected[2]), (got, expected)


def call_and_compare(name, args, expected_call):
    """Tarvel.<name>(*args) against expected_call(*args), on fresh copies of
    the arguments, whose reference counts are compared before and after."""
    args = fresh(args)
    given_args = mortal(args)
    before = counts(given_args)
    got = outcome(lambda: getattr(Tarvel, name)(*args))
    event(f"{got[0]} {got[1].__name__}")
    expected = outcome(lambda: expected_call(*args))
    check_against_reference(got, expected, f"Tarvel.{name}")
    forget(got, expected)
    del got, expected
    assert changed_counts(given_args, before) == {}
    tried(name)


# ---- the pure functions --------------------------------------------------------------

@examples(EXAMPLES)
@given(value=odd_values())
def test_get_dozen_answers_as_the_interpreter_compares(value):
    call_and_compare("get_dozen", [value], reference.get_dozen)


@pytest.mark.parametrize("name", PATTERNS)
@examples(EXAMPLES)
@given(lst=histories())
def test_patterns_answer_any_history_as_their_plain_form_does(name, lst):
    history = fresh(lst)
    snapshot = list(history) if isinstance(history, list) else None
    call_and_compare(name, [history], getattr(reference, name))
    if snapshot is not None:
        assert len(history) == len(snapshot) and all(a is b for a, b in zip(history, snapshot, strict=True)), "history changed"


class RaisingGet(dict):
    def get(self, key, default=None):
        raise OddFailure("get refused")


@examples(EXAMPLES)
@given(data=st.one_of(odd_values(), st.dictionaries(st.sampled_from(["pause", "mins", "options_Tarvel", "x"]),
                                                    odd_values(), max_size=4),
                      st.just(RaisingGet())))
def test_process_data_answers_any_value_as_its_plain_form_does(data):
    call_and_compare("process_data", [data], reference.process_data)


# ---- paths: read_data_from_file and the installer ------------------------------------
# An integer path is a file descriptor to the interpreter's os.stat and open
# (and a bool is an integer): a small one would read, and then close, one of
# the test process's own descriptors. Paths here are names in an empty
# working directory, or values that are no path at all.

# Windows opens these names, in any folder and with any extension, as
# devices: reading COM1 or AUX waits on a serial port (for ever under Wine),
# CON on the console. Hypothesis draws NUL, COM1 and LPT1 among its own
# constant strings. The plain open() waits just the same, so nothing is
# learnt from them but a hung test.
WINDOWS_DEVICES = {"con", "prn", "aux", "nul", "conin$", "conout$",
                   *(f"{port}{digit}" for port in ("com", "lpt") for digit in "0123456789¹²³")}


def names_a_windows_device(value):
    last = value.replace("\\", "/").rsplit("/", 1)[-1]
    return last.split(".", 1)[0].split(":", 1)[0].rstrip(" ").lower() in WINDOWS_DEVICES


def paths():
    names = st.sampled_from(["page.txt", "settings.txt", "empty.txt", "missing.txt", "", ".", "folder",
                             "page.txt\x00"])
    no_path = scalars().filter(lambda v: not (isinstance(v, int) and -1 < v < 10**6))
    if os.name == "nt":
        no_path = no_path.filter(lambda v: not (isinstance(v, str) and names_a_windows_device(v)))
    return st.one_of(names, no_path)


@pytest.fixture
def workdir(tmp_path, monkeypatch):
    (tmp_path / "folder").mkdir()
    (tmp_path / "settings.txt").write_text('{"pause": "2", "mins": 3, "options_Tarvel": "FTW"}')
    (tmp_path / "empty.txt").write_text("")
    monkeypatch.chdir(tmp_path)
    return tmp_path


@examples(EXAMPLES)
@given(file_path=paths(), content=st.sampled_from(["", "null", "{}", "[1, 2]", '{"pause": 5', "\udcff", "  "]))
def test_read_data_from_file_answers_any_path_as_its_plain_form_does(workdir, file_path, content):
    (workdir / "page.txt").write_text(content, errors="surrogateescape")
    call_and_compare("read_data_from_file", [file_path], reference.read_data_from_file)


PAGE = "head\nANCHOR line\none\ntwo\nthree\n"


@pytest.mark.parametrize("name", INSTALLER_FUNCTIONS)
@examples(EXAMPLES)
@given(file_path=paths(), code=st.one_of(st.just("\nT\n"), odd_values()),
       target=st.one_of(st.sampled_from(["ANCHOR", "", "none here"]), odd_values()))
def test_the_installer_returns_none_and_reports_in_one_line(installer, workdir, name, file_path, code, target):
    (workdir / "page.txt").write_text(PAGE)
    before_files = sorted(os.listdir(workdir))
    file_path, code, target = fresh([file_path, code, target])
    given_args = mortal([file_path, code, target])
    before = counts(given_args)
    printed = []
    with pytest.MonkeyPatch.context() as mp:
        mp.setattr(builtins, "print", lambda *args: printed.append(args))
        got = outcome(lambda: getattr(installer, name)(file_path, code, target))
    assert got[0] == "returned" and got[2] is None, got
    assert len(printed) <= 1, printed
    if printed:
        line, = printed[0]
        assert line.startswith(INSTALLER_ERROR_START) or line.startswith(TARGET_NOT_FOUND_START), line
        assert (workdir / "page.txt").read_text() == PAGE
    assert sorted(os.listdir(workdir)) == before_files
    assert changed_counts(given_args, before) == {}
    tried(name)


# ---- the estimators ---------------------------------------------------------------

class SpinLimit(Exception):
    pass


def bounded_wheel(numbers, limit=300):
    state = {"spins": 0}

    def spin_wheel():
        spin = state["spins"]
        if spin >= limit:
            raise SpinLimit("the spin source ran dry")
        state["spins"] += 1
        return numbers[spin % len(numbers)]

    module = types.ModuleType("Percentages")
    module.spin_wheel = spin_wheel
    return module


def wheel_numbers():
    return st.lists(st.one_of(st.integers(0, 36), st.integers(0, 36), st.integers(0, 36), scalars()),
                    min_size=1, max_size=8)


@examples(EXAMPLES)
@given(base_unit=amounts(), initial_balance=amounts(), goal=amounts(), max_loss=amounts(), numbers=wheel_numbers())
def test_the_simulator_answers_odd_amounts_as_its_plain_form_does(monkeypatch, base_unit, initial_balance, goal,
                                                                 max_loss, numbers):
    args = [base_unit, initial_balance, goal, max_loss]
    monkeypatch.setattr(Tarvel, "Percentages", bounded_wheel(numbers))
    ours = bounded_wheel(numbers)
    call_and_compare("Tarvel_Simulator", args, lambda *args: reference.simulator(ours, *args))


@examples(SLOW_EXAMPLES)
@given(base_unit=amounts(), initial_balance=amounts(), goal=amounts(), max_loss=amounts(), username=odd_values(),
       already_checked=odd_values(), numbers=wheel_numbers())
def test_the_success_percentage_answers_odd_amounts_as_its_plain_form_does(
        monkeypatch, base_unit, initial_balance, goal, max_loss, username, already_checked, numbers):
    args = [base_unit, initial_balance, goal, max_loss, username, already_checked]
    printed, expected_printed = [], []
    monkeypatch.setattr(builtins, "print", lambda *a: printed.append(a[0]))
    monkeypatch.setattr(Tarvel, "Percentages", bounded_wheel(numbers))
    ours = bounded_wheel(numbers)
    call_and_compare("Tarvel_Percentage", args,
                     lambda *args: reference.percentage(ours, *args, printed=expected_printed))
    assert printed == expected_printed


@examples(SLOW_EXAMPLES)
@given(chips=st.one_of(st.lists(amounts(), max_size=4), odd_values()), initial_balance=amounts(), goal=amounts(),
       max_loss=amounts(), others=st.tuples(odd_values(), odd_values(), odd_values(), odd_values()),
       numbers=wheel_numbers())
def test_the_base_unit_search_answers_odd_chips_and_amounts_as_its_plain_form_does(
        monkeypatch, chips, initial_balance, goal, max_loss, others, numbers):
    casino, table, currency, username = others
    args = [casino, table, currency, initial_balance, goal, max_loss, username]
    kestrune = types.SimpleNamespace(get_base_units=lambda casino, table, currency: chips)
    printed, expected_printed = [], []
    monkeypatch.setattr(builtins, "print", lambda *a: printed.append(a[0]))
    monkeypatch.setattr(Tarvel, "Kestrune", kestrune)
    monkeypatch.setattr(Tarvel, "Percentages", bounded_wheel(numbers))
    ours = bounded_wheel(numbers)
    call_and_compare("Tarvel_Optimal_Base_Unit", args,
                     lambda *args: reference.optimal_base_unit(ours, kestrune, *args, printed=expected_printed))
    assert printed == expected_printed


# ---- the bet selection and the live run on scripted hosts --------------------------------

class HostLimit(Exception):
    pass


def scripted_host(answers, limit):
    """Recording fakes of every host module, and a print that logs what it
    is given; the call at `limit` raises HostLimit, so that no run can wait
    for ever. Returns the recorder and the host as reference.py takes it."""
    recorder = Recorder().fail_at(limit, HostLimit("the scripted host ended"))
    for name, value in answers.items():
        recorder.answer(name, then=value)
    window_module = FakeModule(recorder, "Live_Graph",
                               LiveGraph=lambda *args: (recorder.record("Live_Graph.LiveGraph", (), {}),
                                                        FakeWindow(recorder))[1])
    host = types.SimpleNamespace(
        Kestrune=FakeModule(recorder, "Kestrune"), time=FakeModule(recorder, "time"), Live_Graph=window_module,
        pyautogui=FakeModule(recorder, "pyautogui"), datetime=Tarvel.datetime,
        print=lambda *args: recorder.record("print", (shown(args),), {}))
    return recorder, host


def on_tarvel(monkeypatch, host):
    """The scripted host where Tarvel finds it: its namespace and print."""
    for name in ("Kestrune", "time", "Live_Graph", "pyautogui"):
        monkeypatch.setattr(Tarvel, name, getattr(host, name))
    monkeypatch.setattr(builtins, "print", host.print)


def shown(value):
    """A value as a host call's log compares it: the same on both sides for
    equal fresh copies (which == cannot say of NaN or of odd objects)."""
    kind = type(value)
    if kind in (list, tuple, set):
        return kind.__name__, [shown(item) for item in value]
    if kind is dict:
        return "dict", [(shown(key), shown(item)) for key, item in value.items()]
    if kind in ODD_OBJECTS or kind is object:
        return kind.__name__
    if kind in (RaisingFloat, float):
        return kind.__name__, value.hex()
    return kind.__name__, without_addresses(repr(value))


def without_addresses(text):
    """An object's default repr names its address, which differs between
    the two sides' fresh copies."""
    return re.sub(r" at 0x[0-9a-fA-F]+>", " at 0x...>", text)


def trace(recorder):
    return [(name, shown(args), shown(kwargs)) for name, args, kwargs in recorder.calls]


def compare_with_plain(module_call, plain_call, entry, answers, limit, args):
    """module_call(*args) on the scripted host put on Tarvel against
    plain_call(host, *args) on a host scripted alike, each on fresh copies
    of the arguments: the same outcome, the same host calls in the same
    order, and no reference kept of the module's arguments."""
    with pytest.MonkeyPatch.context() as mp:
        recorder, host = scripted_host(answers, limit)
        on_tarvel(mp, host)
        module_args = fresh(args)
        given_args = mortal(module_args)
        before = counts(given_args)
        got = outcome(lambda: module_call(*module_args))
        got_trace = trace(recorder)
        recorder.calls.clear()
    plain_recorder, plain_host = scripted_host(answers, limit)
    expected = outcome(lambda: plain_call(plain_host, *fresh(args)))
    event(f"{got[0]} {got[1].__name__} after {min(len(got_trace), 50)} host calls")
    check_module_outcome(got, entry)
    assert (got[0], got[1]) == (expected[0], expected[1]), (got, expected)
    if got[0] == "raised":
        assert without_addresses(str(got[2])) == without_addresses(str(expected[2])), (got, expected)
    else:
        assert shown(got[2]) == shown(expected[2]), (got, expected)
    assert got_trace == trace(plain_recorder)
    forget(got, expected)
    del got, expected
    assert changed_counts(given_args, before) == {}


SENSIBLE_ANSWERS = {
    "time.time": 1000.0, "pyautogui.size": (1920, 1080), "Kestrune.max_bets": (50, 100, 150, 200, 300, 500),
    "Kestrune.is_light": False, "Kestrune.can_I_bet": True, "Kestrune.bet_time_closed": True,
    "Kestrune.result_check": 14, "Kestrune.optimize_bet_placement": "Old way",
    "Kestrune.find_best_combination": {5: 1}, "Kestrune.get_base_units": [5, 1], "Kestrune.format_time": "1 s",
}


@st.composite
def host_answers(draw):
    """What the host answers: sensible values, with none, one or a few of
    them odd (so that runs also get deep before something is odd)."""
    answers = dict(SENSIBLE_ANSWERS)
    if draw(st.booleans()):
        answers["Kestrune.optimize_bet_placement"] = ([5, 0], [0, 1])
    for name in draw(st.lists(st.sampled_from(sorted(answers)), max_size=3, unique=True)):
        answers[name] = draw(odd_values())
    return answers


@st.composite
def mostly(draw, usual):
    """A value of `usual` three times in four, else an odd value, so that
    most examples get past the first check to the host calls."""
    return draw(odd_values()) if draw(st.integers(0, 3)) == 0 else draw(usual)


@examples(EXAMPLES)
@given(casino=mostly(st.sampled_from(["Stake_us", "Orvane"])), table=odd_values(),
       option=mostly(st.sampled_from(OPTION_CODES)), results=st.one_of(histories(), st.lists(DOZENS, max_size=12)),
       first_round=mostly(st.booleans()),
       answers=host_answers())
def test_bet_selection_answers_odd_values_as_its_plain_form_does(casino, table, option, results, first_round,
                                                                  answers):
    compare_with_plain(Tarvel.bet_on_dozens, reference.bet_on_dozens, "Tarvel.bet_on_dozens", answers, 60,
                       [casino, table, option, results, first_round])
    tried("bet_on_dozens")


PARAMETERS = ["casino", "table", "currency", "base_unit", "initial_balance", "goal", "max_loss", "number",
              "to_addr", "version", "liveStats"]
SENSIBLE = dict(casino="Orvane", table="Lightning Roulette", currency="USD", base_unit=5, initial_balance=100,
                goal=20, max_loss=50, number=[2, 1, "FTW"], to_addr="player@example.com", version="1.0",
                liveStats=True)


@st.composite
def run_arguments(draw):
    """Sensible arguments with some replaced by odd values (one, or any)."""
    arguments = dict(SENSIBLE)
    odd = draw(st.one_of(st.lists(st.sampled_from(PARAMETERS), max_size=1),
                         st.lists(st.sampled_from(PARAMETERS), max_size=11, unique=True)))
    for name in odd:
        arguments[name] = draw(st.one_of(odd_values(), st.just(0)) if name == "number" else odd_values())
    return arguments


@examples(SLOW_EXAMPLES * 2)
@given(arguments=run_arguments(), answers=host_answers(),
       settings_text=st.sampled_from(['{"pause": "2", "mins": 1, "options_Tarvel": "SDFLD"}', "", "[1]",
                                      '{"pause": "x"}', '{"pause": 3, "mins": null}', "\udcff"]))
def test_a_live_run_on_odd_arguments_runs_as_its_plain_form_does(tmp_path, arguments, answers, settings_text):
    settings_file = tmp_path / "Orvane_Roulette" / "form_data.txt"
    settings_file.parent.mkdir(exist_ok=True)

    def with_settings(run):
        # Each side finds the file as the host's form wrote it: a run empties it.
        def started(*args):
            settings_file.write_text(settings_text, errors="surrogateescape")
            return run(*args)
        return started

    with pytest.MonkeyPatch.context() as mp:
        mp.setenv("APPDATA", str(tmp_path))
        compare_with_plain(with_settings(Tarvel.Tarvel_Strategy), with_settings(reference.live_run),
                           "Tarvel.Tarvel_Strategy", answers, 600, [arguments[name] for name in PARAMETERS])
    tried("Tarvel_Strategy")


# ---- values that note what is done with them ---------------------------------------------
# The live run and the bet selection on the scripted hosts, with values and
# stand-ins that note into the running side's own log each truth test, item
# or attribute read, division or format made of them, between the host
# calls: each side must note the same, in the same order, as often.

class Noted:
    """The log of the side that runs, and how often each note was made on it."""
    recorder = None
    made = {}


def note(*entry):
    Noted.made[entry] = Noted.made.get(entry, 0) + 1
    Noted.recorder.record("noted", entry, {})
    return Noted.made[entry]


class NotedTruth:
    """Truth tests noted under `label`; the n-th answers answers[n-1], the
    last one after that."""

    def __init__(self, label, *answers):
        self._label, self._answers = label, answers or (True,)

    def __bool__(self):
        made = note(self._label, "bool")
        return self._answers[min(made, len(self._answers)) - 1]


class NotedNumber:
    """A number whose divisions and formats are noted."""

    def __init__(self, label, value):
        self._label, self._value = label, value

    def __truediv__(self, other):
        note(self._label, "/")
        return self._value / other

    def __format__(self, spec):
        note(self._label, "format")
        return format(self._value, spec)


class NotedAttributes:
    """An object or module whose attribute reads are noted; modules read
    from it are noted alike."""

    def __init__(self, label, real):
        self._label, self._real = label, real

    def __getattr__(self, name):
        note(self._label, name)
        value = getattr(self._real, name)
        return NotedAttributes(f"{self._label}.{name}", value) if isinstance(value, types.ModuleType) else value


class NotedHistory(list):
    """A history whose append is noted when it is read."""

    @property
    def append(self):
        note("history", "append")
        return super().append


def noted_window_module(real):
    """Live_Graph, noted, whose windows are noted."""
    return NotedAttributes("Live_Graph", types.SimpleNamespace(
        LiveGraph=lambda *args: NotedAttributes("window", real.LiveGraph(*args))))


def noted_get_dozen(result, plain_get_dozen=reference.get_dozen):
    note("get_dozen", "call")
    return plain_get_dozen(result)


def noted_builtin(name):
    real = getattr(builtins, name)

    def traced(*args):
        note(name, "call")
        return real(*args)

    return traced


def noted_divmod(a, b):
    minutes, seconds = divmod(a, b)
    return NotedNumber("minutes", minutes), NotedNumber("seconds", seconds)


def mapping_pattern(lst):
    return {0: 3, 1: 1}


def selection_of(history, flag):
    """A bet_on_dozens that answers [1, 2], `flag()` and `history()` (the
    plain one takes the host first)."""
    return lambda *args: ([1, 2], flag(), history(args[-2]))


# name: (function, arguments given, host answers, what the namespace gains,
#        the host modules noted)
NOTED_CASES = {
    "liveStats tested at each if": (
        "run", dict(liveStats=NotedTruth("liveStats"), number=[0, 0, "FTW"]), {}, {}, ()),
    "liveStats false at start-up, true later: the window is unbound": (
        "run", dict(liveStats=NotedTruth("liveStats", False, True), number=[0, 0, "FTW"]), {}, {}, ()),
    "the first-spin flag tested again without a pause": (
        "run", dict(number=[0, 0, "FTW"], liveStats=False), {},
        {"bet_on_dozens": selection_of(lambda given: given, lambda: NotedTruth("first_round", False))}, ()),
    "a history that is no list: its append read before get_dozen runs": (
        "run", dict(number=[0, 0, "FTW"], liveStats=False), {},
        {"bet_on_dozens": selection_of(lambda given: NotedHistory(), lambda: False), "get_dozen": noted_get_dozen},
        ()),
    "the window's update_graph read before a replaced round runs": (
        "run", dict(number=[0, 0, "FTW"]), {}, {"round": noted_builtin("round")}, ("Live_Graph",)),
    "the window's update_graph read before the countdown's formats": (
        "run", dict(number=[2, 1, "FTW"]), {}, {"divmod": noted_divmod}, ("Live_Graph",)),
    "Kestrune read before a replaced round runs: the plan": (
        "run", dict(number=[0, 0, "FTW"], liveStats=False), {"Kestrune.optimize_bet_placement": ([5, 0], [0, 1])},
        {"round": noted_builtin("round")}, ("Kestrune",)),
    "Kestrune read before a replaced round runs: the plan and the chip counts": (
        "run", dict(number=[0, 0, "FTW"], liveStats=False), {}, {"round": noted_builtin("round")}, ("Kestrune",)),
    "Kestrune read before a replaced min runs": (
        "run", dict(number=[2, 1, "FTW"], liveStats=False), {}, {"min": noted_builtin("min")}, ("Kestrune",)),
    "Kestrune read before a replaced int runs": (
        "run", dict(number=[0, 0, "FTW"], liveStats=False), {}, {"int": noted_builtin("int")}, ("Kestrune",)),
    "Kestrune read before the screen size is halved": (
        "run", dict(number=[2, 1, "FTW"], liveStats=False),
        {"pyautogui.size": (NotedNumber("width", 1920), NotedNumber("height", 1080))}, {}, ("Kestrune",)),
    "os.path.join read before os.environ": (
        "run", dict(number=0, liveStats=False), {}, {}, ("os",)),
    "the selection's history: its append read before get_dozen runs, one read": (
        "select", dict(casino="Stake_us", results=NotedHistory(), first_round=True), {},
        {"get_dozen": noted_get_dozen}, ("Kestrune",)),
    "the selection's history: its append read before get_dozen runs, the reads": (
        "select", dict(casino="Orvane", results=NotedHistory(), first_round=True), {},
        {"get_dozen": noted_get_dozen}, ("Kestrune",)),
    "a pattern answer that is a mapping: read by subscript": (
        "select", dict(casino="Orvane", results=[1, 3], first_round=False), {}, {"last_two_hit": mapping_pattern},
        ()),
}
SELECTION = dict(casino="Orvane", table="Lightning Roulette", option="FTW", results=[], first_round=False)
NOTED_SETTINGS = '{"pause": 0, "mins": 1, "options_Tarvel": "FTW"}'


def noting(module, run, namespace, noted_modules, host_of, settings_file):
    """run(*args) with the names of `namespace` in `module`'s namespace and
    `noted_modules` noted, noting into the log of the host `host_of(args)`
    (the modules Tarvel holds, or the plain side's first argument)."""
    def started(*args):
        host = host_of(args)
        Noted.recorder, Noted.made = host.Kestrune._recorder, {}
        settings_file.write_text(NOTED_SETTINGS)       # each side finds what the host's form wrote
        args = [NotedHistory() if isinstance(given, NotedHistory) else given for given in args]   # one each
        with pytest.MonkeyPatch.context() as mp:
            for name, value in namespace.items():
                mp.setattr(module, name, value, raising=False)
            for name in noted_modules:
                if name == "os":
                    mp.setattr(module, "os", NotedAttributes("os", os))
                elif name == "Live_Graph":
                    mp.setattr(host, name, noted_window_module(getattr(host, name)))
                else:
                    mp.setattr(host, name, NotedAttributes(name, getattr(host, name)))
            return run(*args)
    return started


@pytest.mark.parametrize("case", list(NOTED_CASES))
def test_values_are_tested_and_read_as_often_and_in_the_order_of_the_plain_form(monkeypatch, tmp_path, case):
    function, given_arguments, given_answers, namespace, noted_modules = NOTED_CASES[case]
    monkeypatch.setitem(globals(), "event", lambda text: None)      # outside hypothesis
    settings_file = tmp_path / "Orvane_Roulette" / "form_data.txt"
    settings_file.parent.mkdir()
    monkeypatch.setenv("APPDATA", str(tmp_path))
    if function == "run":
        arguments = dict(SENSIBLE, **given_arguments)
        args = [arguments[name] for name in PARAMETERS]
        module_call, plain_call = Tarvel.Tarvel_Strategy, reference.live_run
    else:
        arguments = dict(SELECTION, **given_arguments)
        args = [arguments[name] for name in SELECTION]
        module_call, plain_call = Tarvel.bet_on_dozens, reference.bet_on_dozens

    compare_with_plain(noting(Tarvel, module_call, namespace, noted_modules, lambda args: Tarvel, settings_file),
                       noting(reference, plain_call, namespace, noted_modules, lambda args: args[0], settings_file),
                       f"Tarvel.{module_call.__name__}", dict(SENSIBLE_ANSWERS, **given_answers), 5000, args)
