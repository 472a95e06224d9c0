"""The success percentage over 10000 simulated runs."""

import functools
import itertools
import types
from decimal import Decimal

import pytest

import Tarvel
from module_texts import PROBABILITY_NOTICE
from scripted_host import entry_names

NOTICE = PROBABILITY_NOTICE + "\n"


@pytest.fixture
def endless_wheel(monkeypatch):
    """endless_wheel(numbers): Percentages spinning `numbers` over and over."""

    def install(numbers):
        host = types.ModuleType("Percentages")
        host.spin_wheel = itertools.cycle(numbers).__next__
        monkeypatch.setattr(Tarvel, "Percentages", host)

    return install


@pytest.mark.parametrize("amounts, percentage", [
    ((1, 10, 0, 4), 100.0),  # no goal: every run answers "yes" without a spin
    ((1, 10, -5, 4), 100.0),
    ((1, 10, 2, 1), 0.0),  # the stop-loss cannot cover one stake of 2
    ((0.5, 10, 2, 0.99), 0.0),
    ((Decimal("0.5"), Decimal(10), 2, Decimal("0.99")), 0.0),
])
def test_runs_decided_before_a_spin_give_100_or_0_percent_as_floats(wheel, amounts, percentage):
    scripted = wheel([])
    result = Tarvel.Tarvel_Percentage(*amounts, "user", True)
    assert result == percentage and type(result) is float
    assert scripted.drawn == 0


def test_the_percentage_is_the_share_of_yes_answers(endless_wheel):
    # 10 -> 11.0 -> 12.0: every run wins twice and answers "yes"; then all "no"
    endless_wheel([5])
    assert Tarvel.Tarvel_Percentage(1, 10, 2, 4, "user", True) == 100.0
    endless_wheel([30])
    assert Tarvel.Tarvel_Percentage(1, 10, 2, 4, "user", True) == 0.0
    # runs alternate: win win (yes), then loss loss (no)
    endless_wheel([5, 20, 30, 0])
    assert Tarvel.Tarvel_Percentage(1, 10, 2, 4, "user", True) == 50.0


@pytest.mark.parametrize("already_checked, printed", [
    ((), NOTICE), ((False,), NOTICE), ((0,), NOTICE), (("",), NOTICE), ((None,), NOTICE), (([],), NOTICE),
    ((True,), ""), ((1,), ""), (("yes",), ""), (([0],), ""),
])
def test_the_notice_is_printed_once_unless_already_checked(capsys, wheel, already_checked, printed):
    wheel([])
    assert Tarvel.Tarvel_Percentage(1, 10, 0, 4, "user", *already_checked) == 100.0
    assert capsys.readouterr().out == printed


def test_already_checked_by_keyword_is_the_same(capsys, wheel):
    wheel([])
    Tarvel.Tarvel_Percentage(1, 10, 0, 4, "user", already_checked=True)
    Tarvel.Tarvel_Percentage(base_unit=1, initial_balance=10, goal=0, max_loss=4, username="user")
    assert capsys.readouterr().out == NOTICE


def test_a_failing_truth_test_of_already_checked_fails_before_printing(capsys, wheel):
    class Undecided:
        def __bool__(self):
            raise RuntimeError("cannot tell")

    wheel([])
    with pytest.raises(RuntimeError, match="cannot tell") as caught:
        Tarvel.Tarvel_Percentage(1, 10, 0, 4, "user", Undecided())
    assert capsys.readouterr().out == ""
    assert entry_names(caught.value)[-2:] == ["Tarvel.Tarvel_Percentage", "__bool__"]


@pytest.mark.parametrize("username", [None, "", "someone", 42, object()])
def test_the_username_has_no_effect(endless_wheel, username):
    endless_wheel([5, 20, 30, 0])
    assert Tarvel.Tarvel_Percentage(1, 10, 2, 4, username, True) == 50.0


# ---- the simulator it calls ----------------------------------------------------------

class Answer:
    """A simulator's answer whose comparison with "yes" gives `outcome`."""

    def __init__(self, outcome, log):
        self.outcome, self.log = outcome, log

    def __eq__(self, other):
        self.log.append(other)
        return self.outcome


def test_a_replaced_simulator_is_called_for_every_run_and_its_answers_counted_by_equality(monkeypatch):
    calls, compared = [], []
    outcomes = itertools.cycle([True, 0, "y", "", 1] + [False] * 5)  # 3 of every 10 are true

    def simulator(*args, **kwargs):
        calls.append((args, kwargs))
        return Answer(next(outcomes), compared)

    monkeypatch.setattr(Tarvel, "Tarvel_Simulator", simulator)
    assert Tarvel.Tarvel_Percentage(1, 10, 2, 4, "user", True) == 30.0
    assert calls == [((1, 10, 2, 4), {})] * 10000
    assert compared == ["yes"] * 10000


@pytest.mark.parametrize("yes_count, percentage", [(5234, 52.34), (1, 0.01), (9999, 99.99), (3333, 33.33)])
def test_the_share_is_the_true_division_of_yes_times_100_by_10000(monkeypatch, yes_count, percentage):
    answers = iter(["yes"] * yes_count + ["no"] * (10000 - yes_count))
    monkeypatch.setattr(Tarvel, "Tarvel_Simulator", lambda *amounts: next(answers))
    assert Tarvel.Tarvel_Percentage(1, 10, 2, 4, "user", True) == yes_count * 100 / 10000 == percentage


def test_the_simulator_is_looked_up_for_every_run(monkeypatch, wheel):
    own = Tarvel.Tarvel_Simulator
    runs = []

    def replacement(*amounts):
        runs.append(amounts)
        if len(runs) == 100:
            monkeypatch.setattr(Tarvel, "Tarvel_Simulator", own)  # the rest play the module's own
        return "no"

    monkeypatch.setattr(Tarvel, "Tarvel_Simulator", replacement)
    wheel([])
    assert Tarvel.Tarvel_Percentage(1, 10, 0, 4, "user", True) == 99.0  # own runs: no goal, "yes"
    assert len(runs) == 100


def test_a_spin_that_replaces_the_simulator_changes_the_runs_after_its_own(monkeypatch):
    host = types.ModuleType("Percentages")
    spins = iter([30, 0])

    def spin_wheel():
        monkeypatch.setattr(Tarvel, "Tarvel_Simulator", lambda *amounts: "yes")
        return next(spins)

    host.spin_wheel = spin_wheel
    monkeypatch.setattr(Tarvel, "Percentages", host)
    # the first run plays on with both losses and answers "no"; 9999 "yes" follow
    assert Tarvel.Tarvel_Percentage(1, 10, 2, 4, "user", True) == 99.99


# ---- failures -------------------------------------------------------------------------

class WheelBroke(Exception):
    pass


def broken_wheel(after):
    host = types.ModuleType("Percentages")
    spins = itertools.count()

    def spin_wheel():
        if next(spins) == after:
            raise WheelBroke(f"spin {after}")
        return 5

    host.spin_wheel = spin_wheel
    return host


@pytest.mark.parametrize("simulator", ["own", "replaced by a C-level wrapper"])
def test_a_failing_run_ends_the_estimate_with_the_entries_of_a_call(capsys, monkeypatch, simulator):
    monkeypatch.setattr(Tarvel, "Percentages", broken_wheel(after=7))
    if simulator != "own":  # not the own function, so called through the interpreter
        monkeypatch.setattr(Tarvel, "Tarvel_Simulator", functools.partial(Tarvel.Tarvel_Simulator))
    with pytest.raises(WheelBroke, match="spin 7") as caught:
        Tarvel.Tarvel_Percentage(1, 10, 2, 4, "user")  # two spins a run: the fourth run fails
    assert entry_names(caught.value)[-3:] == ["Tarvel.Tarvel_Percentage", "Tarvel.Tarvel_Simulator", "spin_wheel"]
    assert capsys.readouterr().out == NOTICE  # printed before, and stays printed


def test_a_stake_that_is_not_positive_fails_the_first_run(capsys, wheel):
    scripted = wheel([5])
    with pytest.raises(ValueError, match="base_unit 0.001 gives a stake per spin of 0.0") as caught:
        Tarvel.Tarvel_Percentage(0.001, 10, 2, 4, "user")
    assert entry_names(caught.value)[-2:] == ["Tarvel.Tarvel_Percentage", "Tarvel.Tarvel_Simulator"]
    assert scripted.drawn == 0
    assert capsys.readouterr().out == NOTICE


def test_a_simulator_deleted_from_the_module_fails_with_name_error(run_python):
    run_python("""
        import Tarvel
        del Tarvel.Tarvel_Simulator
        try:
            Tarvel.Tarvel_Percentage(1, 10, 2, 4, "user", True)
        except NameError as failure:
            assert str(failure) == "name 'Tarvel_Simulator' is not defined", failure
        else:
            raise AssertionError("no NameError")
    """)
