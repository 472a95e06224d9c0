"""A built-in shadowed by a name in the module's namespace, against the
plain renderings run as real modules of their own.

A plain function finds a global in its module's namespace first, then in
its builtins: `Tarvel.round = traced` is obeyed, as `plain.round = traced`
is by the plain rendering. Each case puts the same stand-in on both sides
and compares what each side answered and what its stand-in saw.
"""

import builtins
import copy
import importlib.util
import itertools
import types
from pathlib import Path
from unittest import mock

import pytest

import Tarvel

HARDENING = Path(__file__).resolve().parent
PLAIN_ESTIMATORS = HARDENING.parent / "plain" / "reference_estimators.py"
PLAIN_FUNCTIONS = HARDENING / "reference.py"


def load_fresh(path, name):
    """The file run as a new module: its own namespace, and the builtins of
    its execution, as an import gives them."""
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


@pytest.fixture
def plain():
    """Fresh plain modules: the estimators, and the pure functions and bet
    selection bound to those estimators' get_dozen."""
    estimators = load_fresh(PLAIN_ESTIMATORS, "plain_estimators")
    functions = load_fresh(PLAIN_FUNCTIONS, "plain_functions")
    functions.estimators = estimators
    functions.get_dozen = estimators.get_dozen
    return types.SimpleNamespace(estimators=estimators, functions=functions)


class Wheel:
    """The same numbers for each side, round after round; at spin `hook_at`
    it runs `hook` (a host that shadows a name mid-run)."""

    def __init__(self, hook_at=None, hook=None):
        self._numbers = itertools.cycle([5, 20, 30, 0, 14, 27, 2])
        self._spins = 0
        self._hook_at, self._hook = hook_at, hook

    def spin_wheel(self):
        self._spins += 1
        if self._spins == self._hook_at:
            self._hook()
        return next(self._numbers)


def host_side():
    """Kestrune and time for the bet selection and the search, recording
    what they are asked."""
    asked = []
    reads = itertools.cycle([14, 3, 27, 0, 30])

    def result_check(casino, table, position):
        asked.append(("result_check", position))
        return next(reads)

    kestrune = types.SimpleNamespace(result_check=result_check,
                                     get_base_units=lambda *args: asked.append("get_base_units") or [2, 1, 50])
    timing = types.SimpleNamespace(sleep=lambda seconds: asked.append(("sleep", seconds)))
    return asked, kestrune, timing


def stand_in(name, log):
    """What replaces built-in `name`: it logs its arguments and, where that
    shows that its answer is used, answers other than the built-in."""
    real = getattr(builtins, name)

    def traced(*args):
        log.append((name, repr(args)))
        if name == "print":
            return None
        if name == "range" and args == (10000,):
            return real(7)                       # seven runs, not 10000
        if name == "range" and args == (1, 14):
            return real(1, 3)                    # two reads, not thirteen
        if name == "reversed":
            return list(real(*args))             # a list to iterate, not an iterator
        return real(*args)

    return traced


# (shadowed name, function, arguments): the estimators' or the bet selection's.
CASES = [
    ("print", "Tarvel_Percentage", (1, 10, 0, 4, "u")),
    ("range", "Tarvel_Percentage", (1, 10, 2, 4, "u", True)),
    ("round", "Tarvel_Simulator", (1, 10, 4, 4)),
    ("round", "Tarvel_Simulator", (0.35, 10.1, 2.5, 3.3)),
    ("max", "Tarvel_Optimal_Base_Unit", ("C", "T", "USD", 10, 0, 4, "u")),
    ("reversed", "last_two_hit", ([1, 0, 2, 2, 3],)),
    ("len", "last_two_hit", ([1, 0, 2, 2, 2, 3],)),
    ("reversed", "two_and_last_one_non_hit", ([2, 1, 2],)),
    ("reversed", "last_two_losers", ((0, 3, 0),)),
    ("len", "bet_on_dozens", ("C", "T", "FTW", [1, 1], False)),
    ("len", "bet_on_dozens", ("Stake_us", "T", "FTW", [], True)),
    ("list", "bet_on_dozens", ("C", "T", "FTW", [], False)),
    ("list", "bet_on_dozens", ("Orvane", "T", "SDFTD", [], True)),
    ("range", "bet_on_dozens", ("Orvane", "T", "FTTL", [], True)),
]
ESTIMATORS = {"Tarvel_Simulator", "Tarvel_Percentage", "Tarvel_Optimal_Base_Unit"}


def run_side(module, function, args, name, wheel_hook=None, make_stand_in=stand_in):
    """function(*args) of `module` with `name` shadowed in its namespace,
    on a host of its own: the outcome, the stand-in's log, the host's log."""
    log = []
    asked, kestrune, timing = host_side()
    with pytest.MonkeyPatch.context() as mp:
        mp.setattr(module, name, make_stand_in(name, log), raising=False)
        mp.setattr(module, "Kestrune", kestrune, raising=False)
        mp.setattr(module, "time", timing, raising=False)
        mp.setattr(module, "Percentages", Wheel(*(wheel_hook or ())), raising=False)
        call = getattr(module, function)
        if module is not Tarvel and function == "bet_on_dozens":
            call = lambda *given, call=call: call(types.SimpleNamespace(Kestrune=kestrune, time=timing), *given)  # noqa: E731
        try:
            result = ("returned", repr(call(*copy.deepcopy(args))))
        except Exception as error:                # noqa: BLE001 - compared
            result = ("raised", repr(error))
    return result, log, asked


@pytest.mark.parametrize("name, function, args", CASES)
def test_a_shadowing_name_is_obeyed_as_by_the_plain_module(plain, capsys, name, function, args):
    side = plain.estimators if function in ESTIMATORS else plain.functions
    got = run_side(Tarvel, function, args, name)
    module_output = capsys.readouterr().out
    expected = run_side(side, function, args, name)
    assert got == expected
    assert module_output == capsys.readouterr().out
    assert got[1], f"the stand-in for {name} was never called"
    assert not hasattr(Tarvel, name)


def test_a_round_shadowed_mid_run_is_obeyed_from_the_next_rounding(plain):
    """The fast path stands in for round until the namespace gains one, and
    from that moment every rounding calls it, as the plain loop does."""
    log = []
    module_result = run_side(Tarvel, "Tarvel_Simulator", (1, 10, 4, 4), "print",
                             wheel_hook=(3, lambda: setattr(Tarvel, "round", stand_in("round", log))))
    del Tarvel.round
    module_log, log[:] = list(log), []
    plain_result = run_side(plain.estimators, "Tarvel_Simulator", (1, 10, 4, 4), "print",
                            wheel_hook=(3, lambda: setattr(plain.estimators, "round", stand_in("round", log))))
    assert module_result == plain_result
    assert module_log == log and len(log) > 2


def test_a_range_that_yields_no_position_leaves_the_pattern_answer_unbound(plain):
    """The history read's loop body never runs: the code after it finds
    `found` unassigned, as the plain function does."""
    def empty_range(name, log):
        return lambda *args: log.append((name, repr(args))) or []

    args = ("Orvane", "T", "FTW", [], True)
    got = run_side(Tarvel, "bet_on_dozens", args, "range", make_stand_in=empty_range)
    assert got == run_side(plain.functions, "bet_on_dozens", args, "range", make_stand_in=empty_range)
    assert got[0] == ("raised", repr(UnboundLocalError(
        "cannot access local variable 'found' where it is not associated with a value")))


def test_open_patched_on_the_module_is_the_one_read(plain, tmp_path):
    """mock.patch.object(module, "open", mock_open(...), create=True): the
    settings come from the mock, through its context protocol."""
    settings = tmp_path / "form_data.txt"
    settings.write_text('{"pause": "on disk"}')
    answers = []
    for module in (Tarvel, plain.functions):
        opened = mock.mock_open(read_data='{"pause": "from the mock", "mins": 2}')
        with mock.patch.object(module, "open", opened, create=True):
            answers.append((module.read_data_from_file(str(settings)), [str(call) for call in opened.mock_calls]))
    assert answers[0] == answers[1]
    assert answers[0][0] == {"pause": "from the mock", "mins": 2}


# ---- the live run ------------------------------------------------------------------

PAUSING_SETTINGS = '{"pause": "2", "mins": 1, "options_Tarvel": "SDFLD"}'


@pytest.mark.parametrize("name", ["round", "min", "divmod", "int", "len", "range"])
def test_a_live_run_obeys_a_shadowing_name_as_the_plain_module_does(plain, tmp_path, monkeypatch, name):
    import test_bad_input
    from test_bad_input import PARAMETERS, SENSIBLE, SENSIBLE_ANSWERS, compare_with_plain

    monkeypatch.setattr(test_bad_input, "event", lambda text: None)   # outside hypothesis

    settings_file = tmp_path / "Orvane_Roulette" / "form_data.txt"
    settings_file.parent.mkdir()
    answers = dict(SENSIBLE_ANSWERS, **{"Kestrune.optimize_bet_placement": ([5, 0], [0, 1])})
    logs = {}

    def shadowed(module, run):
        # Each side finds the file as the host's form wrote it (a run empties
        # it), and its own stand-in in its namespace.
        def started(*args):
            settings_file.write_text(PAUSING_SETTINGS)
            with pytest.MonkeyPatch.context() as mp:
                mp.setattr(module, name, stand_in(name, logs.setdefault(module.__name__, [])), raising=False)
                return run(*args)
        return started

    monkeypatch.setenv("APPDATA", str(tmp_path))
    compare_with_plain(shadowed(Tarvel, Tarvel.Tarvel_Strategy), shadowed(plain.functions, plain.functions.live_run),
                       "Tarvel.Tarvel_Strategy", answers, 400, [SENSIBLE[parameter] for parameter in PARAMETERS])
    assert logs["Tarvel"] == logs["plain_functions"]
    assert logs["Tarvel"], f"the stand-in for {name} was never called"
