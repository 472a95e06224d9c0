"""The end of a live run: the outcome label, the run's length and date, the
records and the e-mail report handed to the host, in their order."""

from fractions import Fraction

import pytest

from live_run_fakes import (CASINO, CURRENCY, DEFAULT_SENDER, LIMITS, LOST, RUN_DAY, STRATEGY, TABLE, TABLE_LIMIT,
                            TIED, TO_ADDR, WON, LiveRun, call, host, publish)


@pytest.fixture
def live(monkeypatch):
    return LiveRun(monkeypatch)


def with_dozen_limit(limit):
    return LIMITS[:5] + (limit,) + LIMITS[6:]


def summary(live):
    (row,), = live.of("Kestrune.save_data")
    return row


@pytest.mark.parametrize("numbers, arguments, dozen_limit, balance, label", [
    ([5], {}, 500, 105.0, WON),
    # the goal counts first, even when the stake is over the table's limit
    ([], dict(goal=0, base_unit=5.5), 5, 100, WON),
    ([0], {}, 500, 50, LOST),                                      # 90, 80 ... down past the floor
    # no pass: the balance is still the caller's bankroll, so not lost
    ([], dict(max_loss=9), 500, 100, TIED),
    # ... but a bankroll with more than two decimals is rounded, and then it is
    ([], dict(max_loss=5, initial_balance=100.456), 500, 100.46, LOST),
    ([], dict(max_loss=5, initial_balance=100.455), 500, 100.45, LOST),
    ([], dict(base_unit=5.5), 5, 100, TABLE_LIMIT),
    # the loop's own limit test, to two decimals: a run kept from the table by it is no tie
    ([], dict(base_unit=4.5), 4, 100, TABLE_LIMIT),
    ([], dict(base_unit=4.4), 4, 100, TABLE_LIMIT),
    ([], dict(base_unit=4.01), 4, 100, TABLE_LIMIT),
])
def test_the_outcome_label(live, numbers, arguments, dozen_limit, balance, label):
    live.numbers(*numbers, then=0)
    live.answer("Kestrune.max_bets", then=with_dozen_limit(dozen_limit))
    live.run(**arguments)
    assert summary(live)[6:8] == [balance, label]
    assert live.of("Kestrune.send_email")[0][3] == label


def test_records_and_report_are_handed_over_in_order_with_the_callers_values(live):
    base_unit, initial_balance, goal = Fraction(5, 2), 100.456, 2.5
    live.numbers(17)
    live.run(base_unit=base_unit, initial_balance=initial_balance, goal=goal, liveStats=True)

    spins, balances = live.windows[0].lists[-1]
    assert live.calls[-8:] == [
        *publish(STRATEGY, [0, 1], [100.46, 102.96], 5),
        host("format_time", 1),
        host("save_balance", [0, 1]),
        host("save_balance", [100.46, 102.96]),
        host("save_data", [RUN_DAY, CASINO, STRATEGY, base_unit, initial_balance, goal, 102.96, WON, "1 s"]),
        call("Kestrune.send_email", CASINO, TABLE, TO_ADDR, WON, CURRENCY, base_unit, initial_balance, 102.96,
             goal, "1 s", STRATEGY, from_addr=DEFAULT_SENDER),
        call("window.run"),
    ]
    # the host is handed the run's own lists, the ones the window was fed
    saved_spins, saved_balances = (args[0] for args in live.of("Kestrune.save_balance"))
    assert saved_spins is spins and saved_balances is balances
    row = summary(live)
    assert row[3] is base_unit and row[4] is initial_balance and row[5] is goal


@pytest.mark.parametrize("elapsed, whole_seconds", [(75.9, 75), (0.99, 0), (3600.0, 3600), (-1.5, -1)])
def test_the_run_length_is_the_whole_seconds_truncated_toward_zero(live, elapsed, whole_seconds):
    clock = live.clock

    def limits_after_a_while(casino, table):
        clock.now += elapsed
        return LIMITS

    live.answer("Kestrune.max_bets", call=limits_after_a_while)
    live.run(max_loss=9)                      # no pass, no wait
    assert live.of("Kestrune.format_time") == [(whole_seconds,)]
    assert type(live.of("Kestrune.format_time")[0][0]) is int


def test_the_report_sender_is_read_from_the_environment_when_the_report_is_sent(live, monkeypatch):
    monkeypatch.setenv("TARVEL_REPORT_SENDER", "early@example.com")
    live.answer("Kestrune.save_data", call=lambda row: monkeypatch.setenv("TARVEL_REPORT_SENDER",
                                                                          "reports@casino.example"))
    live.numbers(5)
    live.run()
    (_, _, kwargs), = [entry for entry in live.calls if entry[0] == "Kestrune.send_email"]
    assert kwargs == {"from_addr": "reports@casino.example"}


def test_without_live_statistics_the_run_returns_after_the_report(live):
    live.numbers(5)
    assert live.run() is None
    assert live.names()[-1] == "Kestrune.send_email"
