"""Laying the stake of a spin on the two dozens: the chip counts of the
older method, the chips and doublings of the newer one, their waits, and
what a plan that cannot be laid does to the run."""

import pytest

from live_run_fakes import CASINO, CURRENCY, TABLE, VERSION, LiveRun, host, sleep


@pytest.fixture
def live(monkeypatch):
    return LiveRun(monkeypatch)


def placements(live):
    """The calls of each stake: from planning up to the loop's 1-second wait."""
    found, current = [], None
    for entry in live.calls:
        if entry[0] == "Kestrune.optimize_bet_placement" and current is None:
            current = []
        if current is not None:
            if entry == sleep(1):
                found.append(current)
                current = None
            else:
                current.append(entry)
    return found


def plan(casino=CASINO):
    return host("optimize_bet_placement", casino, TABLE, CURRENCY, 2, 10, VERSION)


def select(unit, casino=CASINO, balance=100):
    return host("click_at_base_unit", casino, TABLE, CURRENCY, unit, balance, 100, VERSION)


def dozen(number, casino=CASINO):
    return [host("click_on_twelve", casino, TABLE, number), sleep(0.01)]


def double(casino=CASINO):
    return [host("click_at_double", casino, TABLE, 100, VERSION), sleep(0.5)]


@pytest.mark.parametrize("casino, plans, combination, dozens, laid", [
    # older method: each chip value on both dozens, count times, before the next value
    (CASINO, ["Old way"], {5: 2, 1: 1}, [1, 3],
     [plan(), host("find_best_combination", CASINO, TABLE, CURRENCY, 5.0, VERSION),
      select(5), *dozen(1), *dozen(3), *dozen(1), *dozen(3), select(1), *dozen(1), *dozen(3)]),
    (CASINO, ["Old way"], {}, [1, 3],
     [plan(), host("find_best_combination", CASINO, TABLE, CURRENCY, 5.0, VERSION)]),
    (CASINO, ["Old way"], {5: 0, 1: 1}, (3, 2),
     [plan(), host("find_best_combination", CASINO, TABLE, CURRENCY, 5.0, VERSION),
      select(5), select(1), *dozen(3), *dozen(2)]),
    # newer method: asked twice; a chip of 0 selects nothing; the doublings follow
    (CASINO, [([9], [9]), ([1, 0], [0, 2])], None, [1, 2],
     [plan(), plan(), select(1), sleep(0.01), *dozen(1), *dozen(2), *double(), *double()]),
    (CASINO, [([], []), ((5,), (1,))], None, [2, 3],
     [plan(), plan(), select(5), sleep(0.01), *dozen(2), *dozen(3), *double()]),
    (CASINO, [([], []), ([], [])], None, [2, 3], [plan(), plan()]),
    # at "Stake_us" every press of the double control waits before it too
    ("Stake_us", [([1, 0], [0, 2])] * 2, None, [1, 2],
     [plan("Stake_us"), plan("Stake_us"), select(1, "Stake_us"), sleep(0.01), *dozen(1, "Stake_us"),
      *dozen(2, "Stake_us"), sleep(0.5), *double("Stake_us"), sleep(0.5), *double("Stake_us")]),
])
def test_the_stake_is_laid_in_the_planned_order_with_its_waits(live, casino, plans, combination, dozens, laid):
    live.answer("Kestrune.optimize_bet_placement", *plans)
    live.answer("Kestrune.find_best_combination", combination)
    live.select((dozens, False))
    live.numbers(0)
    live.run(casino=casino, max_loss=15)          # one spin, lost

    assert placements(live) == [laid]
    # The stake is taken off whether or not any chip was laid.
    assert live.of("Kestrune.save_data")[0][0][6] == 90


def test_chips_are_selected_with_the_balance_before_the_stake_is_taken_off(live):
    live.numbers(0, 0, 5)
    live.run()
    balances = [args[4] for args in live.of("Kestrune.click_at_base_unit")]
    assert balances[:3] == [100, 90, 80]


def test_stakes_are_planned_with_the_rounded_total_and_half_of_it(live):
    live.answer("Kestrune.find_best_combination", then={0.5: 1})
    live.numbers(5)
    live.run(base_unit=0.5, goal=0.5)
    assert live.of("Kestrune.optimize_bet_placement")[0][3:5] == (2, 1.0)
    assert live.of("Kestrune.find_best_combination")[0][3] == 0.5


@pytest.mark.parametrize("plans, combination, error, message", [
    ([5, 5], None, TypeError, "cannot unpack non-iterable int object"),
    (["New way", "New way"], None, ValueError, r"too many values to unpack \(expected 2\)"),
    ([([1], [0], [0])] * 2, None, ValueError, r"too many values to unpack \(expected 2\)"),
    ([([1, 1], [0])] * 2, None, IndexError, "list index out of range"),
    ([([1], [1.5])] * 2, None, TypeError, "'float' object cannot be interpreted as an integer"),
    (["Old way"], {5: 1.5}, TypeError, "'float' object cannot be interpreted as an integer"),
    (["Old way"], [5, 1], AttributeError, "'list' object has no attribute 'items'"),
])
def test_a_plan_that_cannot_be_laid_ends_the_run_without_records(live, plans, combination, error, message):
    live.answer("Kestrune.optimize_bet_placement", *plans)
    live.answer("Kestrune.find_best_combination", combination)
    with pytest.raises(error, match=f"^{message}$"):
        live.run()
    assert live.records() == []
    assert sleep(1) not in live.calls          # the run ended in the placement
