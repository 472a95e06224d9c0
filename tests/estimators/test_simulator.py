"""One simulated run: its bounds, its stake, its look-ups and its failures."""

import math
import types
from decimal import Decimal
from fractions import Fraction

import pytest

import Tarvel
from scripted_host import ScriptedWheel, entry_names


@pytest.mark.parametrize("amounts, spins, answer, drawn", [
    # bet 2, floor 8, target 12: 10 -> 8 -> 11.0 -> 9.0 -> 12.0 reaches the target
    ((1, 10, 2, 4), [5, 20], "yes", 2),
    ((1, 10, 2, 4), [30, 0], "no", 2),
    ((1, 10, 2, 4), [13, 24], "yes", 2),
    ((1, 10, 2, 4), [25, 36], "no", 2),
    ((1, 10, 2, 4), [12.5, 37], "no", 2),
    ((1, 10, 2, 4), [24.0, Fraction(1)], "yes", 2),
    ((1, 10, 0, 4), [], "yes", 0),  # no goal: done before a spin
    ((1, 10, -3, 4), [], "yes", 0),
    ((1, 10, float("nan"), 4), [], "no", 0),  # a NaN goal is neither ahead nor reached
    ((1, 10, 2, 1.99), [], "no", 0),  # the stop-loss cannot cover one stake
    ((1, 10, 5, 4), [25, 36], "no", 2),  # at exactly the floor, one more spin
    # in floats (0.7 - 3.0) + 3.0 is 0.7000000000000002: the floor lies above the balance
    ((1.5, 0.7, 1, 3.0), [5], "no", 0),
    ((1.0, 10.0, 2.0, 4.0), [5, 20], "yes", 2),
    ((Decimal(1), Decimal(10), Decimal(2), Decimal(4)), [5, 20], "yes", 2),
    ((Fraction(1), Fraction(10), 2, 4), [5, 20], "yes", 2),
    ((True, 10, 2, 4), [5, 20], "yes", 2),
    # the stake rounds the stored value: 2.675 -> 2.67, 2.005 -> 2.0, so the
    # floor is 10.0 and the run plays (a stake of 2.68 or 2.01 would not)
    ((1.3375, 10, 1, 2.67), [5], "yes", 1),
    ((1.0025, 10, 1, 2.0), [5], "yes", 1),
    # the smallest stake that rounds up, 0.005 -> 0.01, is played
    ((0.0025, 1, 1, 0.01), [30], "no", 1),
])
def test_a_run_plays_until_a_bound_and_answers_whether_it_reached_the_goal(wheel, amounts, spins, answer, drawn):
    scripted = wheel(spins)
    result = Tarvel.Tarvel_Simulator(*amounts)
    assert (result, scripted.drawn) == (answer, drawn)
    assert type(result) is str


def test_keywords_and_positions_play_the_same_run(wheel):
    spins = [5, 30, 20, 20, 20]  # 10 -> 11.0 -> 9.0 -> 10.0 -> 11.0 -> 12.0
    first = wheel(spins)
    positional = Tarvel.Tarvel_Simulator(1, 10, 2, 4)
    second = wheel(spins)
    by_keyword = Tarvel.Tarvel_Simulator(max_loss=4, goal=2, initial_balance=10, base_unit=1)
    assert (positional, first.drawn) == (by_keyword, second.drawn) == ("yes", 5)


@pytest.mark.parametrize("base_unit, stake", [
    (0, "0"), (0.002, "0.0"), (0.00249, "0.0"), (-1, "-2"), (-0.5, "-1.0"),
    (math.nan, "nan"), (Decimal("0.001"), "Decimal('0.00')"), (Fraction(1, 1000), "Fraction(0, 1)"),
])
@pytest.mark.parametrize("goal", [2, 0])
def test_a_stake_that_is_not_positive_is_refused_before_any_spin(wheel, base_unit, stake, goal):
    scripted = wheel([5] * 10)
    with pytest.raises(ValueError) as caught:
        Tarvel.Tarvel_Simulator(base_unit, 10, goal, 4)
    assert str(caught.value) == f"base_unit {base_unit!r} gives a stake per spin of {stake}; it must be greater than 0"
    assert scripted.drawn == 0
    assert entry_names(caught.value)[-1] == "Tarvel.Tarvel_Simulator"


# ---- look-ups at every spin --------------------------------------------------------

def test_percentages_and_its_spin_wheel_are_looked_up_at_every_spin(monkeypatch):
    log = []
    later = ScriptedWheel([20] * 6, name="Later")
    first = types.ModuleType("Percentages")

    def rebinding_spin():
        log.append("first")
        first.spin_wheel = second_spin  # the next spin must use the new attribute
        return 30

    def second_spin():
        log.append("second")
        monkeypatch.setattr(Tarvel, "Percentages", later.module)  # and then the new module
        return 30

    first.spin_wheel = rebinding_spin
    monkeypatch.setattr(Tarvel, "Percentages", first)
    # bet 2, floor 4, target 12: 10 -> 8 -> 6, then six wins -> 12.0
    assert Tarvel.Tarvel_Simulator(1, 10, 2, 8) == "yes"
    assert log == ["first", "second"] and later.drawn == 6


def test_get_dozen_is_looked_up_after_each_spin_and_its_answer_compared_with_1_then_2(monkeypatch, wheel):
    compared, classified = [], []

    class Dozen:
        def __init__(self, value):
            self.value = value

        def __eq__(self, other):
            compared.append((self.value, other))
            return self.value == other

    def replacement(result):
        classified.append(result)
        return Dozen({5: 1, 20: 2, 30: 3}[result])

    scripted = wheel([5, 20, 30])
    first_spin = scripted.module.spin_wheel

    def spin_that_replaces_get_dozen():
        monkeypatch.setattr(Tarvel, "get_dozen", replacement)
        scripted.module.spin_wheel = first_spin
        return first_spin()

    scripted.module.spin_wheel = spin_that_replaces_get_dozen
    with pytest.raises(StopIteration):  # the fourth spin finds the script spent
        Tarvel.Tarvel_Simulator(1, 10, 5, 4)
    assert classified == [5, 20, 30]  # the first spin too: get_dozen is looked up after it
    assert compared == [(1, 1), (2, 1), (2, 2), (3, 1), (3, 2)]


def test_a_replaced_get_dozen_decides_the_wins(monkeypatch, wheel):
    monkeypatch.setattr(Tarvel, "get_dozen", lambda result: 2)
    scripted = wheel([0, 36, 0])
    assert Tarvel.Tarvel_Simulator(1, 10, 2, 4) == "yes"  # every spin wins
    assert scripted.drawn == 2


def test_spin_wheel_can_come_from_a_module_getattr(monkeypatch):
    host = types.ModuleType("Percentages")
    served = iter([5, 20])
    host.__getattr__ = lambda name: served.__next__
    monkeypatch.setattr(Tarvel, "Percentages", host)
    assert Tarvel.Tarvel_Simulator(1, 10, 2, 4) == "yes"


# ---- failures ------------------------------------------------------------------------

class WheelBroke(Exception):
    pass


def test_an_error_of_spin_wheel_propagates_unchanged_with_the_simulator_entry(monkeypatch):
    failure = WheelBroke("no ball")
    host = types.ModuleType("Percentages")

    def spin_wheel():
        raise failure

    host.spin_wheel = spin_wheel
    monkeypatch.setattr(Tarvel, "Percentages", host)
    with pytest.raises(WheelBroke) as caught:
        Tarvel.Tarvel_Simulator(1, 10, 2, 4)
    assert caught.value is failure
    assert entry_names(caught.value)[-2:] == ["Tarvel.Tarvel_Simulator", "spin_wheel"]


def test_the_own_get_dozen_fails_with_its_own_entry_under_the_simulator(wheel):
    wheel(["seven"])
    with pytest.raises(TypeError) as caught:
        Tarvel.Tarvel_Simulator(1, 10, 2, 4)
    assert str(caught.value) == "'<=' not supported between instances of 'int' and 'str'"
    assert entry_names(caught.value)[-2:] == ["Tarvel.Tarvel_Simulator", "Tarvel.get_dozen"]


def test_a_spin_wheel_missing_from_percentages_fails_at_the_first_spin(wheel):
    scripted = wheel([5])
    del scripted.module.spin_wheel
    with pytest.raises(AttributeError) as caught:
        Tarvel.Tarvel_Simulator(1, 10, 2, 4)
    assert str(caught.value) == "module 'Percentages' has no attribute 'spin_wheel'"
    assert entry_names(caught.value)[-1] == "Tarvel.Tarvel_Simulator"


# Deleting a name of Tarvel and putting it back would move it to the end of
# the module's namespace, so those runs go in a fresh interpreter.
@pytest.mark.parametrize("name", ["Percentages", "get_dozen"])
def test_a_name_deleted_from_the_module_fails_with_name_error_at_the_first_spin(run_python, name):
    run_python(f"""
        import types, Tarvel
        wheel = types.ModuleType("Percentages")
        spins = iter([5])
        wheel.spin_wheel = spins.__next__
        Tarvel.Percentages = wheel
        del Tarvel.{name}
        try:
            Tarvel.Tarvel_Simulator(1, 10, 2, 4)
        except NameError as failure:
            assert str(failure) == "name '{name}' is not defined", failure
            assert failure.__traceback__.tb_next.tb_frame.f_code.co_name == "Tarvel.Tarvel_Simulator"
            assert next(spins, "spent") == ("spent" if "{name}" == "get_dozen" else 5)  # drawn or not
        else:
            raise AssertionError("no NameError")
    """)


@pytest.mark.parametrize("amounts", [
    ("1", 10, 2, 4),  # 2 * "1" is "11", which round() refuses
    (1, "10", 2, 4),
    (1, 10, None, 4),
    (Decimal(1), 10.0, 2, 4),  # Decimal and float do not mix
    (1, 10, 2, "4"),
])
def test_amounts_the_arithmetic_refuses_fail_as_the_interpreter_fails(wheel, reference, amounts):
    wheel([5, 5])
    reference.Percentages = ScriptedWheel([5, 5]).module
    with pytest.raises(Exception) as expected:
        reference.Tarvel_Simulator(*amounts)
    with pytest.raises(type(expected.value)) as caught:
        Tarvel.Tarvel_Simulator(*amounts)
    assert str(caught.value) == str(expected.value)
    assert entry_names(caught.value)[-1] == "Tarvel.Tarvel_Simulator"
