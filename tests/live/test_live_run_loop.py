"""The betting loop of a live run: the order of its steps, the stop
conditions, the passes that select without staking, settling, the history
and when a pause falls due."""

from decimal import Decimal
from fractions import Fraction

import pytest

from live_run_fakes import (CASINO, CURRENCY, DEFAULT_SENDER, LIMITS, LOST, RUN_DAY, STRATEGY, TABLE, TO_ADDR, VERSION,
                            WON, LiveRun, call, host, open_window, publish, sleep)

STAKE_ONE_CHIP = ["Kestrune.optimize_bet_placement", "Kestrune.find_best_combination",
                  "Kestrune.click_at_base_unit", "Kestrune.click_on_twelve", "time.sleep",
                  "Kestrune.click_on_twelve", "time.sleep"]
READ = ["time.sleep", "Kestrune.bet_time_closed", "Kestrune.can_I_bet", "Kestrune.result_check"]
COUNT = ["get_dozen", "get_dozen"]
START = ["pyautogui.size", "Kestrune.max_bets", "Kestrune.is_light"]
END = ["Kestrune.format_time", "Kestrune.save_balance", "Kestrune.save_balance", "Kestrune.save_data",
       "Kestrune.send_email"]


@pytest.fixture
def live(monkeypatch):
    return LiveRun(monkeypatch)


def test_a_winning_spin_goes_through_every_step_in_order(live):
    live.numbers(5)        # dozen 1: one of [1, 2]
    assert live.run(goal=5, liveStats=True) is None

    assert live.calls == [
        call("pyautogui.size"),
        host("max_bets", CASINO, TABLE),
        host("is_light", CASINO, TABLE),
        open_window(100),
        *publish(STRATEGY, [0], [100], 0),
        host("can_I_bet", CASINO, TABLE),
        *publish(STRATEGY, [0], [100], 10),
        call("bet_on_dozens", CASINO, TABLE, "FTW", [], True),
        call("print", []),
        host("optimize_bet_placement", CASINO, TABLE, CURRENCY, 2, 10, VERSION),
        host("find_best_combination", CASINO, TABLE, CURRENCY, 5.0, VERSION),
        host("click_at_base_unit", CASINO, TABLE, CURRENCY, 5.0, 100, 100, VERSION),
        host("click_on_twelve", CASINO, TABLE, 1), sleep(0.01),
        host("click_on_twelve", CASINO, TABLE, 2), sleep(0.01),
        sleep(1),
        host("bet_time_closed", CASINO, TABLE),
        host("can_I_bet", CASINO, TABLE),
        host("result_check", CASINO, TABLE, 1),
        call("get_dozen", 5), call("get_dozen", 5),
        *publish(STRATEGY, [0, 1], [100, 105.0], 10),
        host("format_time", 1),
        host("save_balance", [0, 1]),
        host("save_balance", [100, 105.0]),
        host("save_data", [RUN_DAY, CASINO, STRATEGY, 5, 100, 5, 105.0, WON, "1 s"]),
        call("Kestrune.send_email", CASINO, TABLE, TO_ADDR, WON, CURRENCY, 5, 100, 105.0, 5, "1 s", STRATEGY,
             from_addr=DEFAULT_SENDER),
        call("window.run"),
    ]
    # Whole-second waits are integers, as time.sleep(1) is written.
    assert [type(args[0]) for args in live.of("time.sleep")] == [float, float, int]


@pytest.mark.parametrize("arguments, dozen_limit", [
    (dict(max_loss=9), 500),                 # one stake would go below the floor: 100 < 100 - 9 + 10
    (dict(goal=0), 500),                     # the goal is already reached
    (dict(goal=-5), 500),
    (dict(goal=float("nan")), 500),          # the balance is not below a NaN target
    (dict(base_unit=5.5), 5),                # 5.5 on one dozen is over the limit
    (dict(base_unit=5.01), 5),
])
def test_no_pass_runs_when_the_continuation_test_fails_at_once(live, arguments, dozen_limit):
    live.answer("Kestrune.max_bets", then=LIMITS[:5] + (dozen_limit,) + LIMITS[6:])
    live.run(**arguments)
    assert live.names() == START + END


def test_a_stake_on_one_dozen_equal_to_the_table_limit_is_played(live):
    live.answer("Kestrune.max_bets", then=(0, 0, 0, 0, 0, 5))
    live.numbers(5)
    live.run(goal=5)
    assert live.names() == START + ["Kestrune.can_I_bet", "bet_on_dozens", "print"] + STAKE_ONE_CHIP \
        + READ + COUNT + END


@pytest.mark.parametrize("numbers, goal, max_loss, balances, label", [
    # balance exactly one stake above the floor: one more pass, then the loss ends it
    ([0, 0], 50, 20, [100, 90, 80], LOST),
    ([0, 30], 50, 20, [100, 90, 80], LOST),          # 30 is dozen 3, not backed
    # balance exactly at the goal after a win ends the loop
    ([7, 24], 10, 50, [100, 105.0, 110.0], WON),
    ([7, 0, 13, 13], 10, 50, [100, 105.0, 95.0, 100.0, 105.0, 110.0], WON),
])
def test_the_loop_stops_on_the_floor_and_on_the_goal(live, numbers, goal, max_loss, balances, label):
    live.numbers(*numbers, then=13)
    live.run(goal=goal, max_loss=max_loss)
    assert live.of("Kestrune.save_balance") == [(list(range(len(balances))),), (balances,)]
    assert live.of("Kestrune.save_data")[0][0][6:8] == [balances[-1], label]
    assert len(live.of("Kestrune.optimize_bet_placement")) == len(balances) - 1


@pytest.mark.parametrize("base_unit, initial_balance, winning, bet_amount, balances", [
    (5, 100, 5, 10, [100, 105.0]),                          # the payout is a true division
    (5, 100, 0, 10, [100, 90]),                             # integers stay integers
    (0.1, 1, 12, 0.2, [1, 1.1]),                            # 0.8 + 0.30000000000000004, rounded
    (0.1, 1, 36, 0.2, [1, 0.8]),
    (2.675, 10.005, 24, 5.35, [10.01, 12.68]),              # 10.005 is stored just above 10.005
    (2.675, 10.005, 25, 5.35, [10.01, 4.66]),
    (0.15, 2.675, 1, 0.3, [2.67, 2.82]),                    # 2.675 is stored just below 2.675
    (Fraction(1, 3), Fraction(10), 14, Fraction(67, 100), [Fraction(10), Fraction(517, 50)]),
    (Decimal("2.5"), Decimal(100), 14, Decimal("5.00"), [Decimal("100.00"), Decimal("102.50")]),
])
def test_the_balance_is_settled_with_the_interpreters_arithmetic(live, base_unit, initial_balance, winning,
                                                                 bet_amount, balances):
    live.numbers(winning)
    live.answer("Kestrune.find_best_combination", then={1: 1})
    # One spin: a win passes the goal, a loss the floor.
    live.run(base_unit=base_unit, initial_balance=initial_balance, goal=bet_amount / 4, max_loss=bet_amount * 3 / 2)

    assert live.of("Kestrune.optimize_bet_placement")[0][4] == bet_amount
    recorded = live.of("Kestrune.save_balance")[1][0]
    assert recorded == balances
    assert [type(value) for value in recorded] == [type(value) for value in balances]


def test_passes_whose_selection_keeps_the_first_spin_flag_stake_and_count_nothing(live):
    live.select(([1, 3], True), ([2, 3], True), then=([1, 2], False))
    live.numbers(30, 30, 5)
    live.run(goal=5, liveStats=True)

    unseeded = ["Kestrune.can_I_bet", "window.update_graph", "window.keep_alive", "bet_on_dozens", "print"] + READ
    assert live.names() == START + ["Live_Graph.LiveGraph", "window.update_graph", "window.keep_alive"] \
        + unseeded + unseeded \
        + ["Kestrune.can_I_bet", "window.update_graph", "window.keep_alive", "bet_on_dozens", "print"] \
        + STAKE_ONE_CHIP + READ + COUNT \
        + ["window.update_graph", "window.keep_alive"] + END + ["window.run"]
    # A sample at every pass that could bet, the same one while nothing counts.
    assert [args[1:3] for args in live.of("window.update_graph")] == [
        ([0], [100]), ([0], [100]), ([0, 0], [100, 100]), ([0, 0, 0], [100, 100, 100]),
        ([0, 0, 0, 1], [100, 100, 100, 105.0])]
    assert [args[4] for args in live.of("bet_on_dozens")] == [True, True, True]


@pytest.mark.parametrize("can_i_bet, bet_time_closed, first_pass", [
    # betting not open: no sample and no selection, straight to the wait
    ([False, True], [True], ["Kestrune.can_I_bet"] + READ),
    # betting not closed after the wait: the spin is not read, can_I_bet not asked
    ([True], [False], ["Kestrune.can_I_bet", "bet_on_dozens", "print"] + STAKE_ONE_CHIP
     + ["time.sleep", "Kestrune.bet_time_closed"]),
    # closed, but the number cannot be read yet
    ([True, False], [True], ["Kestrune.can_I_bet", "bet_on_dozens", "print"] + STAKE_ONE_CHIP
     + ["time.sleep", "Kestrune.bet_time_closed", "Kestrune.can_I_bet"]),
])
def test_the_winning_number_is_read_only_once_betting_has_closed_and_reopened(
        live, can_i_bet, bet_time_closed, first_pass):
    live.answer("Kestrune.can_I_bet", *can_i_bet, then=True)
    live.answer("Kestrune.bet_time_closed", *bet_time_closed, then=True)
    live.numbers(5, then=5)
    live.run(goal=5, max_loss=100)

    names = live.names()[len(START):]
    assert names[:len(first_pass)] == first_pass
    assert names[len(first_pass)] == "Kestrune.can_I_bet"       # the next pass
    # A stake whose spin was never read stays deducted: the balance shows it.
    stakes = live.names().count("Kestrune.optimize_bet_placement")
    wins = live.names().count("get_dozen") // 2             # every counted spin wins
    assert live.of("Kestrune.save_data")[0][0][6] == 100 - 10 * stakes + 15 * wins


def test_the_run_keeps_the_history_that_bet_on_dozens_hands_back(live):
    seeded = [2, 3]
    live.select(([2, 3], False, seeded), then=([2, 3], False))
    live.numbers(0, 14, 27, 14)         # 90, 95, 100, 105
    live.run(goal=5, max_loss=100)

    first, *later = live.histories
    assert first == [] and first is not seeded
    assert all(history is seeded for history in later)
    assert seeded == [2, 3, 0, 2, 3, 2]
    assert live.of("print") == [([2, 3],), ([2, 3, 0],), ([2, 3, 0, 2],), ([2, 3, 0, 2, 3],)]


def test_the_history_is_printed_on_standard_output_after_each_selection(monkeypatch, capsys):
    live = LiveRun(monkeypatch, record_print=False)
    live.select(([1, 2], False, [3, 1]))
    live.numbers(5, 0, 0)              # 105, 95, 85
    live.run(goal=10, max_loss=15)
    assert capsys.readouterr().out == "[3, 1]\n[3, 1, 1]\n[3, 1, 1, 0]\n"


@pytest.mark.parametrize("pause, paused_stakes", [
    (0, []),
    (3, [4, 7, 10]),
    (4, [5, 9]),
    (1, [2, 3, 4, 5, 6, 7, 8, 9, 10]),
    (2.5, [6]),                 # remainders 2.5 apart: only spin 5 leaves 0.0
    (0.999, [2, 3, 4, 5]),      # 1 % 0.999 is 0.001, which rounds to 0.0; 5 % 0.999 to 0.01
])
def test_a_pause_falls_due_every_pause_counted_spins_and_comes_before_the_next_stake(
        live, pause, paused_stakes):
    live.numbers(then=0)                      # ten losses take 100 to the floor
    live.run(number=[pause, 0, "FTW"], table="Orvane Simulator", max_loss=100)

    stakes = [entry for entry in live.names()
              if entry in ("Kestrune.optimize_bet_placement", "Kestrune.get_base_units")]
    assert stakes.count("Kestrune.optimize_bet_placement") == 10
    paused = [stakes[:i].count("Kestrune.optimize_bet_placement") + 1
              for i, name in enumerate(stakes) if name == "Kestrune.get_base_units"]
    assert paused == paused_stakes
