"""The search for the table's chip with the best success percentage."""

import itertools
import types
from decimal import Decimal

import pytest

import Tarvel
from module_texts import BASE_UNIT_NOTICE
from scripted_host import entry_names, table_of

NOTICE = BASE_UNIT_NOTICE + "\n"
TABLE = ("Orvane", "Table 1", "EUR")


@pytest.fixture
def estimates(monkeypatch):
    """estimates({chip: percentage}): a recording Tarvel_Percentage."""

    def install(percentages):
        calls = []

        def estimate(*args, **kwargs):
            calls.append((args, kwargs))
            return percentages[args[0]]

        monkeypatch.setattr(Tarvel, "Tarvel_Percentage", estimate)
        return calls

    return install


def search(monkeypatch, chips, initial_balance, goal, max_loss, username="user"):
    monkeypatch.setattr(Tarvel, "Kestrune", table_of(*chips))
    return Tarvel.Tarvel_Optimal_Base_Unit(*TABLE, initial_balance, goal, max_loss, username)


@pytest.mark.parametrize("chips, amounts, percentages, estimated, best", [
    # 5 exceeds the goal 4: 0.0 without an estimate; the better of 1 and 2 wins, 1 on a tie
    ([1, 2, 5], (100, 4, 50), {1: 40.0, 2: 55.5}, [1, 2], (2, 55.5)),
    ([1, 2, 5], (100, 4, 50), {1: 50.0, 2: 50.0}, [1, 2], (1, 50.0)),
    ([2, 1, 5], (100, 4, 50), {1: 50.0, 2: 50.0}, [2, 1], (2, 50.0)),
    # every chip above the goal: no estimate, the first chip with 0.0
    ([10, 25, 5], (100, 4, 50), {}, [], (10, 0.0)),
    # estimates of 0.0 compete with the inadmissible 0.0 entries, which come first
    ([50, 1, 2], (100, 4, 50), {1: 0.0, 2: 0.0}, [1, 2], (50, 0.0)),
    # equal to the goal, the bankroll or the stop-loss is admissible
    ([4, 5], (100, 4, 50), {4: 10.0}, [4], (4, 10.0)),
    ([4, 5], (4, 10, 50), {4: 10.0}, [4], (4, 10.0)),
    ([4, 5], (100, 10, 4), {4: 10.0}, [4], (4, 10.0)),
    ([0.5, 2.5], (100, 2.5, 50), {0.5: 1.5, 2.5: 1.25}, [0.5, 2.5], (0.5, 1.5)),
    # a chip whose stake per spin rounds to 0 is not admissible (the simulator refuses it)
    ([0.002, 0.0025, 0, -1], (100, 4, 50), {0.0025: 0.0}, [0.0025], (0.002, 0.0)),
])
def test_the_best_admissible_chip_wins_and_the_first_of_equals(monkeypatch, estimates, chips, amounts, percentages,
                                                               estimated, best):
    calls = estimates(percentages)
    initial_balance, goal, max_loss = amounts
    result = search(monkeypatch, chips, initial_balance, goal, max_loss)
    assert result == best and type(result) is tuple
    assert calls == [((chip, initial_balance, goal, max_loss, "user", True), {}) for chip in estimated]


def test_the_host_is_asked_once_and_its_chip_object_is_returned(monkeypatch, estimates):
    chip = Decimal("2.50")
    kestrune = types.ModuleType("Kestrune")
    kestrune.calls = []

    def get_base_units(*args):
        kestrune.calls.append(args)
        return (Decimal(1), chip)  # a tuple: iterated once, then indexed

    kestrune.get_base_units = get_base_units
    monkeypatch.setattr(Tarvel, "Kestrune", kestrune)
    estimates({Decimal(1): 20.0, chip: 30.0})
    result = Tarvel.Tarvel_Optimal_Base_Unit(*TABLE, 100, 10, 50, "user")
    assert result == (chip, 30.0) and result[0] is chip
    assert kestrune.calls == [TABLE]


class Chip:
    """A candidate that records what the search asks of it."""

    def __init__(self, value, log):
        self.value, self.log = value, log

    def __le__(self, other):
        self.log.append(f"<= {other}")
        return self.value <= other

    def __rmul__(self, other):
        self.log.append(f"{other} *")
        return other * self.value


@pytest.mark.parametrize("value, asked", [
    (20, ["<= 10"]),  # above the goal: nothing more is asked
    (8, ["<= 10", "<= 100", "<= 5"]),  # above the stop-loss
    (3, ["<= 10", "<= 100", "<= 5", "2 *"]),  # admissible, then its stake is tested
])
def test_the_admissibility_tests_run_in_order_and_stop_at_the_first_failure(monkeypatch, value, asked):
    log = []
    monkeypatch.setattr(Tarvel, "Tarvel_Percentage", lambda *args: 7.0)
    search(monkeypatch, [Chip(value, log)], 100, 10, 5)
    assert log == asked


def test_an_empty_table_fails_like_max_after_the_notice(capsys, monkeypatch):
    with pytest.raises(ValueError) as caught:
        search(monkeypatch, [], 100, 10, 50)
    with pytest.raises(ValueError) as builtin:
        max([])
    assert str(caught.value) == str(builtin.value)
    assert capsys.readouterr().out == NOTICE
    assert entry_names(caught.value)[-1] == "Tarvel.Tarvel_Optimal_Base_Unit"


def test_the_percentage_function_is_looked_up_for_every_admissible_chip(monkeypatch):
    seen = []

    def second(*args):
        seen.append(("second", args[0]))
        return 1.0

    def first(*args):
        seen.append(("first", args[0]))
        monkeypatch.setattr(Tarvel, "Tarvel_Percentage", second)
        return 2.0

    monkeypatch.setattr(Tarvel, "Tarvel_Percentage", first)
    assert search(monkeypatch, [1, 50, 2], 100, 10, 20) == (1, 2.0)
    assert seen == [("first", 1), ("second", 2)]


# ---- with the module's own estimates ---------------------------------------------------

def test_the_inner_estimates_print_nothing(capsys, monkeypatch):
    host = types.ModuleType("Percentages")
    host.spin_wheel = itertools.cycle([5, 20, 30, 7]).__next__
    monkeypatch.setattr(Tarvel, "Percentages", host)
    assert search(monkeypatch, [1, 2, 5], 100, 4, 10) == (1, 100.0)
    assert capsys.readouterr().out == NOTICE


def test_a_failing_estimate_ends_the_search_with_the_entries_of_each_call(monkeypatch):
    host = types.ModuleType("Percentages")

    def spin_wheel():
        raise KeyError("wheel")

    host.spin_wheel = spin_wheel
    monkeypatch.setattr(Tarvel, "Percentages", host)
    with pytest.raises(KeyError) as caught:
        search(monkeypatch, [1, 2], 100, 4, 50)
    assert entry_names(caught.value)[-4:] == [
        "Tarvel.Tarvel_Optimal_Base_Unit", "Tarvel.Tarvel_Percentage", "Tarvel.Tarvel_Simulator", "spin_wheel"]


def test_a_host_without_get_base_units_fails_after_the_notice(capsys, monkeypatch):
    monkeypatch.setattr(Tarvel, "Kestrune", types.ModuleType("Kestrune"))
    with pytest.raises(AttributeError) as caught:
        Tarvel.Tarvel_Optimal_Base_Unit(*TABLE, 100, 4, 50, "user")
    assert str(caught.value) == "module 'Kestrune' has no attribute 'get_base_units'"
    assert capsys.readouterr().out == NOTICE


def test_a_kestrune_deleted_from_the_module_fails_with_name_error_after_the_notice(run_python):
    done = run_python("""
        import Tarvel
        del Tarvel.Kestrune
        try:
            Tarvel.Tarvel_Optimal_Base_Unit("Orvane", "Table 1", "EUR", 100, 4, 50, "user")
        except NameError as failure:
            assert str(failure) == "name 'Kestrune' is not defined", failure
        else:
            raise AssertionError("no NameError")
    """)
    assert done.stdout == NOTICE
