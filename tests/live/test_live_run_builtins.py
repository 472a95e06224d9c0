"""The stake's positions, range(len(bets)), come from the builtins as the
module holds them at that moment: a host's len or range is called."""

import builtins

import pytest

from live_run_fakes import CASINO, TABLE, CURRENCY, VERSION, LiveRun, host, sleep

BETS, DOUBLES = [1, 0], [0, 2]


class Counted(int):
    """What the replaced len answers for the plan's chips."""


def own_len(real):
    return lambda value: Counted(real(value)) if value is BETS else real(value)


def short_len(real):
    return lambda value: 1 if value is BETS else real(value)


def reversed_range(real):
    return lambda *args: real(args[0] - 1, -1, -1) if type(args[0]) is Counted else real(*args)


def stake_calls():
    select = host("click_at_base_unit", CASINO, TABLE, CURRENCY, 1, 100, 100, VERSION)
    dozens = [host("click_on_twelve", CASINO, TABLE, 1), sleep(0.01), host("click_on_twelve", CASINO, TABLE, 2),
              sleep(0.01)]
    double = [host("click_at_double", CASINO, TABLE, 100, VERSION), sleep(0.5)]
    return {"chip": [select, sleep(0.01), *dozens], "doubles": double * 2}


@pytest.mark.parametrize("replaced, order", [
    ({"len": short_len}, ["chip"]),                                          # one position only
    ({"len": own_len, "range": reversed_range}, ["doubles", "chip"]),        # the last position first
])
def test_the_positions_of_the_stake_come_from_the_builtins_len_and_range(monkeypatch, replaced, order):
    live = LiveRun(monkeypatch)
    live.answer("Kestrune.optimize_bet_placement", ([9], [9]), (BETS, DOUBLES))
    live.select(([1, 2], False))
    live.numbers(0)
    for name, replacement in replaced.items():
        monkeypatch.setattr(builtins, name, replacement(getattr(builtins, name)))
    live.run(max_loss=15)          # one spin, lost
    monkeypatch.undo()
    plan = host("optimize_bet_placement", CASINO, TABLE, CURRENCY, 2, 10, VERSION)
    start = live.calls.index(plan)
    laid = live.calls[start + 2:start + 2 + sum(len(stake_calls()[part]) for part in order)]
    assert live.calls[start:start + 2] == [plan, plan]
    assert laid == [call for part in order for call in stake_calls()[part]]
    assert live.calls[start + 2 + len(laid)] == sleep(1)
