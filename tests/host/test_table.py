"""The simulated table, driven by hand the way a live run drives it."""

from decimal import Decimal
from fractions import Fraction

import pytest
from hypothesis import given, settings, strategies as st

import Kestrune

CASINO = Kestrune.DEFAULT_CASINO
TABLE = Kestrune.DEFAULT_TABLE

HIGH_ROLLER = "Orvane High Roller"
CURRENCY = "USD"
VERSION = "2.4"


def dozen(number):
    return 0 if number == 0 else (number - 1) // 12 + 1


def place_stake(K, clock, table, dozens, bet_amount, balance, initial):
    """Lay ``bet_amount`` on the two dozens in the order the run lays it."""
    stake = round(bet_amount, 2)
    plan = K.optimize_bet_placement(CASINO, table, CURRENCY, 2, stake, VERSION)
    if plan == "Old way":
        combination = K.find_best_combination(CASINO, table, CURRENCY,
                                              round(bet_amount / 2, 2), VERSION)
        for unit, count in combination.items():
            K.click_at_base_unit(CASINO, table, CURRENCY, unit, balance, initial, VERSION)
            for _ in range(count):
                K.click_on_twelve(CASINO, table, dozens[0])
                clock.sleep(0.01)
                K.click_on_twelve(CASINO, table, dozens[1])
                clock.sleep(0.01)
    else:
        bets, doubles = K.optimize_bet_placement(CASINO, table, CURRENCY, 2, stake, VERSION)
        for bet, times in zip(bets, doubles, strict=True):
            if bet != 0:
                K.click_at_base_unit(CASINO, table, CURRENCY, bet, balance, initial, VERSION)
                clock.sleep(0.01)
                K.click_on_twelve(CASINO, table, dozens[0])
                clock.sleep(0.01)
                K.click_on_twelve(CASINO, table, dozens[1])
                clock.sleep(0.01)
            for _ in range(times):
                K.click_at_double(CASINO, table, initial, VERSION)
                clock.sleep(0.5)
    return plan


@pytest.mark.parametrize("table, plan_mode, base_unit, expected_plan", [
    (TABLE, "old", 10, "Old way"),
    (TABLE, "auto", 7, "Old way"),
    (TABLE, "auto", 10, ([5], [1])),
    (TABLE, "doubling", 15, ([5, 5], [1, 0])),
    (HIGH_ROLLER, "doubling", 40, ([10], [2])),
])
def test_tracked_balance_matches_the_table_spin_after_spin(
        host, clock, table, plan_mode, base_unit, expected_plan):
    initial = 500
    numbers = [5, 17, 0, 30, 24, 12, 36, 13]
    host.register_table(CASINO, table, plan=plan_mode, balance=initial,
                        upcoming=numbers)
    dozens = [1, 3]
    bet_amount = round(2 * base_unit, 2)
    balance = initial
    assert host.is_light(CASINO, table)          # the table opens flashing
    for number in numbers:
        assert host.can_I_bet(CASINO, table)
        plan = place_stake(host, clock, table, dozens, bet_amount, balance, initial)
        assert plan == expected_plan
        balance = round(balance - bet_amount, 2)
        assert host.table_balance(CASINO, table) == balance
        clock.sleep(1)
        assert host.bet_time_closed(CASINO, table)
        assert host.can_I_bet(CASINO, table)
        result = host.result_check(CASINO, table, 1)
        assert result == number
        if dozen(result) in dozens:
            balance = round(balance + 3 * bet_amount / 2, 2)
        assert host.table_balance(CASINO, table) == balance
        settled = host.get_table(CASINO, table).settled[-1]
        half = Decimal(str(base_unit))
        assert settled["number"] == number
        assert settled["stakes"] == {dozens[0]: half, dozens[1]: half}
    clicks = [action for _, action, _ in host.get_table(CASINO, table).clicks]
    assert ("double" in clicks) == (expected_plan != "Old way" and any(expected_plan[1]))
    # 5, 30, 12 and 36 win: four of eight spins pay 3 * base_unit each
    assert balance == initial - len(numbers) * bet_amount + 4 * 3 * base_unit


@pytest.mark.parametrize("seconds_in, is_light, can_bet, closed", [
    (0.0, True, True, False),
    (2.9, True, True, False),
    (3.1, False, True, False),
    (14.9, False, True, False),
    (15.1, False, False, True),
    (26.9, False, False, True),
    (27.1, True, True, False),                   # the next spin opens
])
def test_the_spin_cycle_follows_the_clock(host, clock, seconds_in, is_light, can_bet, closed):
    host.register_table(CASINO, TABLE, read_time=0, wait_timeout=0)
    host.get_table(CASINO, TABLE)                # the table starts now
    clock.sleep(seconds_in)
    assert host.is_light(CASINO, TABLE) is is_light
    assert host.can_I_bet(CASINO, TABLE) is can_bet
    assert host.bet_time_closed(CASINO, TABLE) is closed


def test_the_winning_number_shows_when_the_next_spin_opens(host, clock):
    host.register_table(CASINO, TABLE, read_time=0, wait_timeout=0,
                        history=[8, 9, 10], upcoming=[33])
    host.get_table(CASINO, TABLE)
    clock.sleep(26.9)
    assert [host.result_check(CASINO, TABLE, p) for p in (1, 2, 3)] == [8, 9, 10]
    clock.sleep(0.2)
    assert [host.result_check(CASINO, TABLE, p) for p in (1, 2, 3)] == [33, 8, 9]


def test_waiting_queries_wait_on_the_clock_for_the_table(host, clock):
    host.register_table(CASINO, TABLE, read_time=0)
    t = host.get_table(CASINO, TABLE)
    clock.sleep(4)
    assert host.bet_time_closed(CASINO, TABLE)   # waits for the close at 15 s
    assert t.closes_at(0) <= clock.time() < t.closes_at(0) + 0.01
    assert host.can_I_bet(CASINO, TABLE)         # waits for the next opening
    assert t.opens_at(1) <= clock.time() < t.opens_at(1) + 0.01
    assert host.can_I_bet(CASINO, TABLE)         # already open: no wait
    assert t.opens_at(1) <= clock.time() < t.opens_at(1) + 0.01


def test_a_wait_longer_than_the_timeout_gives_up(host, clock):
    host.register_table(CASINO, TABLE, read_time=0, wait_timeout=2)
    start = host.get_table(CASINO, TABLE).t0
    assert host.bet_time_closed(CASINO, TABLE) is False
    assert clock.time() == start + 2


def test_history_reads_work_at_once_and_cost_screen_time(host, clock):
    t = host.get_table(CASINO, TABLE)
    seeded = [host.result_check(CASINO, TABLE, p) for p in range(1, 14)]
    assert seeded == list(reversed(t.history))[:13]
    assert all(isinstance(n, int) and 0 <= n <= 36 for n in seeded)
    assert clock.time() == pytest.approx(t.t0 + 13 * t.settings.read_time)
    with pytest.raises(IndexError):
        host.result_check(CASINO, TABLE, t.settings.history_length + 1)


def test_same_seed_gives_the_same_table(host, clock):
    def numbers():
        host.configure(seed=99)
        host.get_table(CASINO, TABLE)
        clock.sleep(27 * 5)
        return [host.result_check(CASINO, TABLE, p) for p in range(1, 21)]

    assert numbers() == numbers()


@pytest.mark.parametrize("seconds_in, waits", [
    (1.0, False),
    (9.9, False),          # 5.1 s to go: enough to lay a stake
    (10.5, True),          # 4.5 s to go: the stake goes to the next spin
    (20.0, True),          # betting closed
])
def test_a_stake_is_begun_only_with_time_to_lay_it(host, clock, seconds_in, waits):
    host.register_table(CASINO, TABLE, read_time=0, balance=100, upcoming=[1, 14])
    t = host.get_table(CASINO, TABLE)
    clock.sleep(seconds_in)
    host.click_at_base_unit(CASINO, TABLE, CURRENCY, 5, 100, 100, VERSION)
    host.click_on_twelve(CASINO, TABLE, 1)
    spin = 1 if waits else 0
    assert t.opens_at(spin) <= clock.time() < t.closes_at(spin)
    # once a chip lies on the table, a second chip is laid without waiting
    clock.sleep(t.closes_at(spin) - clock.time() - 1)
    host.click_at_base_unit(CASINO, TABLE, CURRENCY, 1, 100, 100, VERSION)
    host.click_on_twelve(CASINO, TABLE, 1)
    assert clock.time() < t.closes_at(spin)
    clock.sleep(60)
    # spin 0 shows 1 (dozen 1 wins), spin 1 shows 14 (dozen 1 loses)
    assert host.table_balance(CASINO, TABLE) == (100 - 6 + 18 if spin == 0 else 100 - 6)
    assert [(s["spin"], s["stakes"]) for s in t.settled] == [(spin, {1: Decimal(6)})]


def test_chips_left_on_the_table_are_settled_without_anyone_looking(host, clock):
    host.register_table(CASINO, TABLE, balance=100, upcoming=[7, 20])
    host.click_at_base_unit(CASINO, TABLE, CURRENCY, 2, 100, 100, VERSION)
    host.click_on_twelve(CASINO, TABLE, 1)
    host.click_on_twelve(CASINO, TABLE, 2)
    history = len(host.get_table(CASINO, TABLE).history)
    clock.sleep(27 * 10)
    assert host.table_balance(CASINO, TABLE) == 100 - 4 + 6
    assert len(host.get_table(CASINO, TABLE).history) == history + 10
    assert host.result_check(CASINO, TABLE, 10) == 7
    assert host.result_check(CASINO, TABLE, 9) == 20


def test_black_then_undo_leaves_nothing_on_the_table(host, clock):
    host.register_table(CASINO, TABLE, balance=100, upcoming=[2])   # 2 is black
    host.click_at_base_unit(CASINO, TABLE, CURRENCY, 0.1, 100, 100, VERSION)
    host.click_on_black(CASINO, TABLE)
    assert host.table_balance(CASINO, TABLE) == 99.9
    clock.sleep(0.2)
    host.click_at_undo(CASINO, TABLE, 100, 100)
    assert host.table_balance(CASINO, TABLE) == 100
    clock.sleep(27)
    assert host.table_balance(CASINO, TABLE) == 100
    assert host.get_table(CASINO, TABLE).settled == []


def test_undo_takes_back_the_last_action_only(host, clock):
    host.register_table(CASINO, TABLE, balance=100, upcoming=[4])
    host.click_at_base_unit(CASINO, TABLE, CURRENCY, 1, 100, 100, VERSION)
    host.click_on_twelve(CASINO, TABLE, 1)
    host.click_on_twelve(CASINO, TABLE, 3)
    host.click_at_double(CASINO, TABLE, 100, VERSION)
    assert host.table_balance(CASINO, TABLE) == 96
    host.click_at_undo(CASINO, TABLE, 100, 100)      # the doubling
    assert host.table_balance(CASINO, TABLE) == 98
    host.click_at_undo(CASINO, TABLE, 100, 100)      # the chip on dozen 3
    assert host.table_balance(CASINO, TABLE) == 99
    clock.sleep(27)
    assert host.get_table(CASINO, TABLE).settled[0]["stakes"] == {1: Decimal(1)}
    assert host.table_balance(CASINO, TABLE) == 102


def test_the_tables_differ_in_chips_and_limits(host):
    assert host.get_base_units(CASINO, TABLE, CURRENCY) == [0.1, 0.5, 1, 2, 5, 25, 100]
    assert host.get_base_units(CASINO, HIGH_ROLLER, CURRENCY) == [1, 5, 10, 25, 100, 500]
    assert host.max_bets(CASINO, TABLE)[5] == 500
    assert host.max_bets(CASINO, HIGH_ROLLER)[5] == 5000


@pytest.mark.parametrize("casino, table", [
    ("Nowhere", TABLE),
    (CASINO, "Instant Roulette"),
])
def test_an_unknown_table_is_named_in_the_error(host, casino, table):
    with pytest.raises(KeyError, match=f"no table '{table}' at casino '{casino}'"):
        host.max_bets(casino, table)


def test_clicks_the_table_refuses(host, clock):
    with pytest.raises(host.TableError, match="no chip is selected"):
        host.click_on_twelve(CASINO, TABLE, 1)
    with pytest.raises(ValueError, match="no chip of 3"):
        host.click_at_base_unit(CASINO, TABLE, CURRENCY, 3, 100, 100, VERSION)
    for bad in (0, 4, True, "1", 1.0):
        with pytest.raises(ValueError, match="dozen must be 1, 2 or 3"):
            host.click_on_twelve(CASINO, TABLE, bad)
    host.click_at_base_unit(CASINO, TABLE, CURRENCY, 100, 1000, 1000, VERSION)
    for _ in range(5):
        host.click_on_twelve(CASINO, TABLE, 2)
    with pytest.raises(host.TableError, match="over the Orvane Simulator limit of 500"):
        host.click_on_twelve(CASINO, TABLE, 2)
    with pytest.raises(host.TableError, match="over the .* limit"):
        host.click_at_double(CASINO, TABLE, 1000, VERSION)
    clock.sleep(16)
    for click in (lambda: host.click_on_twelve(CASINO, TABLE, 1),
                  lambda: host.click_on_black(CASINO, TABLE),
                  lambda: host.click_at_double(CASINO, TABLE, 1000, VERSION),
                  lambda: host.click_at_undo(CASINO, TABLE, 1000, 1000)):
        with pytest.raises(host.TableError, match="betting on Orvane Simulator is closed"):
            click()


def test_the_table_balance_must_cover_a_chip(host):
    host.register_table(CASINO, TABLE, balance=3)
    host.click_at_base_unit(CASINO, TABLE, CURRENCY, 2, 3, 3, VERSION)
    host.click_on_twelve(CASINO, TABLE, 1)
    with pytest.raises(host.TableError, match="does not cover 2"):
        host.click_on_twelve(CASINO, TABLE, 2)


def test_find_best_combination_takes_the_largest_chips_first(host):
    combination = host.find_best_combination(CASINO, TABLE, CURRENCY, 99.9, VERSION)
    assert list(combination.items()) == [(25, 3), (5, 4), (2, 2), (0.5, 1), (0.1, 4)]
    with pytest.raises(ValueError, match="0.05 cannot be made"):
        host.find_best_combination(CASINO, TABLE, CURRENCY, 0.05, VERSION)


def test_a_combination_greedy_misses_is_still_found(host):
    host.register_table(CASINO, "Odd chips", chips=(2, 5), plan="old")
    assert host.find_best_combination(CASINO, "Odd chips", CURRENCY, 6, VERSION) == {2: 3}
    assert host.find_best_combination(CASINO, "Odd chips", CURRENCY, 13, VERSION) == {5: 1, 2: 4}
    with pytest.raises(ValueError):
        host.find_best_combination(CASINO, "Odd chips", CURRENCY, 3, VERSION)


def laid_per_dozen(plan):
    amount = Fraction(0)
    for bet, times in zip(*plan, strict=True):
        amount = (amount + Fraction(str(bet))) * 2 ** times
    return amount


@settings(max_examples=300, deadline=None)
@given(tenths=st.integers(min_value=1, max_value=5000),
       mode=st.sampled_from(["auto", "doubling", "old"]),
       table=st.sampled_from([TABLE, HIGH_ROLLER]))
def test_every_plan_adds_up_to_half_the_stake(tenths, mode, table):
    import Kestrune as host
    host.reset()
    host.register_table(CASINO, table, plan=mode)
    try:
        stake = round(2 * tenths / 10, 2)
        half = Fraction(tenths, 10)
        plan = host.optimize_bet_placement(CASINO, table, CURRENCY, 2, stake, VERSION)
        if plan == "Old way":
            try:
                combination = host.find_best_combination(CASINO, table, CURRENCY,
                                                         round(stake / 2, 2), VERSION)
            except ValueError:
                assert table == HIGH_ROLLER and half.denominator != 1
                return
            chips = host.get_base_units(CASINO, table, CURRENCY)
            assert list(combination) == sorted(combination, reverse=True)
            assert all(unit in chips and count > 0 for unit, count in combination.items())
            assert sum(Fraction(str(u)) * c for u, c in combination.items()) == half
        else:
            assert mode != "old"
            bets, doubles = plan
            assert len(bets) == len(doubles) and bets[0] != 0
            assert laid_per_dozen(plan) == half
            assert sum(doubles) <= host.get_table(CASINO, table).settings.max_doublings
    finally:
        host.reset()
