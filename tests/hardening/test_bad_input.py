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
ever). A watchdog ends the process with every thread's stack if an
example hangs all the same.
"""

import builtins
import faulthandler
import os
import sys
import types

import pytest
from hypothesis import HealthCheck, event, given, settings
from hypothesis import strategies as st

import Tarvel
import reference
from figures import SANITIZED, record_figure
from odd_values import OddFailure, amounts, fresh, histories, odd_values, scalars
from option_codes import OPTION_CODES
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


@pytest.fixture(autouse=True)
def watchdog():
    # To the process's own stderr: pytest may have put a stream without a
    # file descriptor in sys.stderr (--capture=sys).
    faulthandler.dump_traceback_later(600 if SANITIZED else 240, exit=True, file=sys.__stderr__)
    yield
    faulthandler.cancel_dump_traceback_later()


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


@pytest.mark.parametrize("name", ["last_two_hit", "last_two_losers", "two_and_last_one_hit",
                                  "two_and_last_one_non_hit"])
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


@pytest.mark.parametrize("name", ["add_code_after_line", "add_code_after_two_lines", "add_code_after_three_lines"])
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
        assert line.startswith("An error occurred: ") or line.startswith("Target line '"), line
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


def scripted_host(monkeypatch, answers, limit):
    """Recording fakes of every host module on Tarvel; the call at `limit`
    raises HostLimit, so that no run can wait for ever."""
    recorder = Recorder().fail_at(limit, HostLimit("the scripted host ended"))
    for name, value in answers.items():
        recorder.answer(name, then=value)
    clock = FakeModule(recorder, "time")
    window_module = FakeModule(recorder, "Live_Graph",
                               LiveGraph=lambda *args: (recorder.record("Live_Graph.LiveGraph", (), {}),
                                                        FakeWindow(recorder))[1])
    for name, fake in (("Kestrune", FakeModule(recorder, "Kestrune")), ("time", clock),
                       ("Live_Graph", window_module), ("pyautogui", FakeModule(recorder, "pyautogui"))):
        monkeypatch.setattr(Tarvel, name, fake)
    monkeypatch.setattr(builtins, "print", lambda *args: recorder.record("print", (), {}))
    return recorder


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


def check_selection(result):
    dozens, first_round, history = result
    assert type(first_round) is bool and type(dozens) is list and len(dozens) == 2


@examples(EXAMPLES)
@given(casino=st.one_of(st.just("Stake_us"), st.just("Orvane"), odd_values()),
       table=odd_values(), option=st.one_of(*[st.sampled_from(OPTION_CODES)] * 3, odd_values()),
       results=histories(), first_round=st.one_of(st.booleans(), odd_values()), answers=host_answers())
def test_bet_selection_gives_a_pair_or_an_interpreter_error(monkeypatch, casino, table, option, results,
                                                            first_round, answers):
    with pytest.MonkeyPatch.context() as mp:
        recorder = scripted_host(mp, answers, limit=60)
        args = fresh([casino, table, option, results, first_round])
        given_args = mortal(args)
        before = counts(given_args)
        got = outcome(lambda: Tarvel.bet_on_dozens(*args))
        event(f"{got[0]} {got[1].__name__}")
        check_module_outcome(got, "Tarvel.bet_on_dozens")
        if got[0] == "returned":
            check_selection(got[2])
        else:
            got[2].__traceback__ = None
        recorder.calls.clear()
        del got
        assert changed_counts(given_args, before) == {}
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
def test_a_live_run_on_odd_arguments_ends_in_none_or_an_interpreter_error(tmp_path, arguments, answers,
                                                                          settings_text):
    settings_file = tmp_path / "Orvane_Roulette" / "form_data.txt"
    settings_file.parent.mkdir(exist_ok=True)
    settings_file.write_text(settings_text, errors="surrogateescape")
    with pytest.MonkeyPatch.context() as mp:
        mp.setenv("APPDATA", str(tmp_path))
        recorder = scripted_host(mp, answers, limit=600)
        arguments = fresh(arguments)
        given_args = mortal(arguments.values())
        before = counts(given_args)
        got = outcome(lambda: Tarvel.Tarvel_Strategy(**arguments))
        event(f"{got[0]} {got[1].__name__} after {len(recorder.calls)} host calls"
              if got[0] == "returned" or len(recorder.calls) < 50 else f"{got[0]} {got[1].__name__} after 50+ calls")
        check_module_outcome(got, "Tarvel.Tarvel_Strategy")
        if got[0] == "returned":
            assert got[2] is None
        else:
            got[2].__traceback__ = None
        recorder.calls.clear()
        del got
        assert changed_counts(given_args, before) == {}
    tried("Tarvel_Strategy")
