"""The estimators' built-ins are the module's own: those of its execute step,
whatever the calling frame's are, and looked up there at every use, so that
a host that replaces one of them sees it called exactly as the plain-Python
rendering (run as a real module) calls it, fast paths included."""

import builtins
import itertools
import types

import pytest

from quick_runs import QUICK, outcome
from scripted_host import table_of


# ---- the caller's builtins are not the module's -------------------------------------

def called_from(frame_builtins, code):
    """Runs `code` (on `T`, the module) from a frame whose builtins are `frame_builtins`."""
    def run(namespace, recorded):
        return eval(code, {"__builtins__": frame_builtins(recorded), "T": namespace, "QUICK": QUICK})
    return run


def rebinding_module_builtins(code):
    """Runs `code` after the module's __builtins__ was set to a recording dict."""
    def run(namespace, recorded):
        kept = namespace.__builtins__
        namespace.__builtins__ = {"print": recorded.append, "round": lambda *args: recorded.append(args)}
        try:
            return eval(code, {"T": namespace, "QUICK": QUICK})
        finally:
            namespace.__builtins__ = kept
    return run


CALLERS = {
    "print of a frame that replaced it": called_from(lambda recorded: {"print": recorded.append},
                                                     "T.Tarvel_Percentage(*QUICK, 'me')"),
    "a frame without builtins, round above 2**46": called_from(lambda recorded: {},
                                                               "T.Tarvel_Simulator(5, 2.0 ** 47, 0, 20)"),
    "a frame without builtins, the notice": called_from(lambda recorded: {},
                                                        "T.Tarvel_Percentage(*QUICK, 'me')"),
    "__builtins__ rebound after the execute step": rebinding_module_builtins("T.Tarvel_Percentage(*QUICK, 'me')"),
}


@pytest.mark.parametrize("caller", list(CALLERS))
def test_the_module_uses_the_builtins_of_its_execute_step(winning_sides, capsys, caller):
    results = []
    for namespace in winning_sides:
        recorded = []
        answer = outcome(lambda namespace=namespace, recorded=recorded: CALLERS[caller](namespace, recorded))
        results.append((answer, recorded, capsys.readouterr().out))
    assert results[1] == results[0]
    assert results[0][1] == []          # the frame's own functions are never called


# ---- a built-in that the host replaced ------------------------------------------------

def a_round_replaced_at_spin(spin, number=5):
    """Percentages that replaces builtins.round at its `spin`-th draw, which
    gives `number` (the others win): every rounding from then on goes
    through the replacement."""
    def install(monkeypatch, namespace, record):
        drawn = itertools.count(1)
        original = builtins.round

        def spin_wheel():
            if next(drawn) == spin:
                builtins.round = lambda *args: (record.append(args), original(*args))[1]
                return number
            return 5

        monkeypatch.setattr(builtins, "round", original)
        monkeypatch.setattr(namespace, "Percentages", types.SimpleNamespace(spin_wheel=spin_wheel))
    return install


def replaced_from_the_start(name, answer=None, chips=None):
    """builtins.<name> replaced before the call by one that records its
    arguments and answers as `answer` (the original, by default) does;
    `chips`: the table's."""
    def install(monkeypatch, namespace, record):
        answering = answer or getattr(builtins, name)

        def replacement(*args):
            record.append(args)
            return answering(*args)

        monkeypatch.setattr(builtins, name, replacement)
        if chips:
            monkeypatch.setattr(namespace, "Kestrune", table_of(*chips))
    return install


ORIGINAL_RANGE = builtins.range


def last_spin_only(numbers):
    """range(n) of the replaced kind: only the last run of an estimate (made
    by the interpreter's range: the name is the replacement meanwhile)."""
    return ORIGINAL_RANGE(numbers - 1, numbers)


REPLACED = [
    # the case of the fast path: six roundings of ints, then of floats
    ("round", "one run on ints", replaced_from_the_start("round"), "T.Tarvel_Simulator(1, 10, 2, 4)"),
    ("round", "one run on floats", replaced_from_the_start("round"), "T.Tarvel_Simulator(1.0, 10.0, 2.0, 4.0)"),
    ("round", "a round that rounds otherwise", replaced_from_the_start("round", lambda x, digits: x + 0.25),
     "T.Tarvel_Simulator(1, 10, 2, 4)"),
    ("round", "a round that gives no number above 2**46",
     replaced_from_the_start("round", lambda x, digits: "not a number"),
     "T.Tarvel_Simulator(1.0, 2.0 ** 47, 2.0, 10.0)"),
    ("round", "every run of an estimate", replaced_from_the_start("round"), "T.Tarvel_Percentage(*QUICK, 'me', True)"),
    ("round", "the search's stake tests and runs", replaced_from_the_start("round", chips=(0.001, 1, 5)),
     "T.Tarvel_Optimal_Base_Unit('c', 't', 'USD', 10, 1, 2, 'me')"),
    # replaced while a run plays on doubles: before a win's rounding, and
    # before the stake's
    ("round", "replaced at the first spin", a_round_replaced_at_spin(1), "T.Tarvel_Simulator(1, 10, 3, 4)"),
    ("round", "replaced at the second spin", a_round_replaced_at_spin(2), "T.Tarvel_Simulator(1.0, 10.0, 3.0, 4.0)"),
    ("round", "replaced at a losing spin", a_round_replaced_at_spin(1, 0), "T.Tarvel_Simulator(1, 10, 3, 6)"),
    # the estimate's loop over range(repetition)
    ("range", "an estimate's runs", replaced_from_the_start("range", last_spin_only),
     "T.Tarvel_Percentage(*QUICK, 'me', True)"),
]


@pytest.mark.parametrize("name, case, install, code", REPLACED, ids=[row[1] for row in REPLACED])
def test_a_replaced_builtin_is_called_as_the_plain_module_calls_it(winning_sides, monkeypatch, name, case, install, code):
    results = []
    for namespace in winning_sides:
        record = []
        with monkeypatch.context() as patch:
            install(patch, namespace, record)
            answer = outcome(lambda namespace=namespace: eval(code, {"T": namespace, "QUICK": QUICK}))
        # Other code of the process may call a replaced range: only the
        # estimate's own call counts.
        calls = [args for args in record if name != "range" or args == (10000,)]
        results.append((answer, calls))
    assert results[1] == results[0]
    assert results[0][1], "the replacement must have been called"


# ---- leaving the doubles partway through a run -----------------------------------------

def a_round_replaced_during(numbers, spin):
    """Percentages drawing `numbers` in turn (then winning), which replaces
    builtins.round during its `spin`-th draw by one that records its
    arguments with their types: an int and the float it equals are equal,
    and a run handed over from doubles must go on with the very objects the
    interpreter would hold."""
    def install(monkeypatch, namespace, record):
        drawn = itertools.count(1)
        original = builtins.round

        def replacement(*args):
            record.append([(type(arg), arg) for arg in args])
            return original(*args)

        def spin_wheel():
            at = next(drawn)
            if at == spin:
                builtins.round = replacement
            return numbers[at - 1] if at <= len(numbers) else 5

        monkeypatch.setattr(builtins, "round", original)
        monkeypatch.setattr(namespace, "Percentages", types.SimpleNamespace(spin_wheel=spin_wheel))
    return install


WIN, LOSS = 5, 0
# An int bankroll with a float base unit: the balance is an int until the
# first stake makes it a float (of cents, with a stake of cents). Also an int
# base unit on a float bankroll, and ints throughout, until a win's half.
HANDED_OVER = [
    ("after a loss, a stake of cents on an int bankroll", (LOSS, LOSS, WIN), 2,
     "T.Tarvel_Simulator(2.25, 100, 30, 60)"),
    ("after a win, a stake of cents on an int bankroll", (WIN, WIN, LOSS), 2, "T.Tarvel_Simulator(2.25, 100, 30, 60)"),
    ("after a loss, float stake on an int bankroll", (LOSS, LOSS, WIN), 2, "T.Tarvel_Simulator(2.5, 100, 30, 60)"),
    ("after a win, float stake on an int bankroll", (WIN, WIN, LOSS), 2, "T.Tarvel_Simulator(2.5, 100, 30, 60)"),
    ("at the first spin, a loss, a stake of cents", (LOSS,), 1, "T.Tarvel_Simulator(2.25, 100, 30, 60)"),
    ("at the first spin, a win, a stake of cents", (WIN,), 1, "T.Tarvel_Simulator(2.25, 100, 30, 60)"),
    ("after a loss, int stake on a float bankroll", (LOSS, LOSS, WIN), 2, "T.Tarvel_Simulator(2, 100.0, 30, 60)"),
    ("after a win, ints throughout", (WIN, LOSS, WIN), 3, "T.Tarvel_Simulator(2, 100, 30, 60)"),
    ("after a loss, ints throughout", (WIN, LOSS, LOSS), 3, "T.Tarvel_Simulator(2, 100, 30, 60)"),
]


@pytest.mark.parametrize("numbers, spin, code", [row[1:] for row in HANDED_OVER], ids=[row[0] for row in HANDED_OVER])
def test_a_run_handed_over_partway_rounds_the_objects_plain_python_holds(winning_sides, monkeypatch, numbers, spin,
                                                                         code):
    results = []
    for namespace in winning_sides:
        record = []
        with monkeypatch.context() as patch:
            a_round_replaced_during(numbers, spin)(patch, namespace, record)
            answer = outcome(lambda namespace=namespace: eval(code, {"T": namespace}))
        results.append((answer, record))
    assert results[1] == results[0]
    assert results[0][1], "the replacement must have been called"
