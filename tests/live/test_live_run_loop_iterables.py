"""The loops of a live run iterate what the interpreted code iterates: the
pause's countdown `range(pause_time * 60)`, the chip counts
`for _ in range(count)` and `for ... in unit_counts_dict.items()`, the
plan's positions `range(len(bets))`. A range the host put in the builtins
is called and its iterator followed, whatever len() it is handed; whatever
such an iterator, len() or items() raises ends the run with that very
exception, after the calls the ticks and entries before it made, and with
nothing recorded."""

import builtins

import pytest

from live_run_fakes import CASINO, CURRENCY, TABLE, VERSION, LiveRun, countdown, host, publish, sleep

SIMULATOR = "Orvane Simulator"


class LoopFailure(Exception):
    """Raised by a host's iterator part-way through a loop."""


def failing_after(*items, failure):
    """An iterator over `items` that then raises `failure`."""
    yield from items
    raise failure


def host_range(monkeypatch, length, answer):
    """Puts a range in the builtins that answers answer() when it is called
    with `length` alone and is the interpreter's otherwise; returns the
    argument tuples it was called with."""
    real_range = builtins.range
    called = []

    def replaced_range(*args):
        called.append(args)
        return answer() if args == (length,) else real_range(*args)

    monkeypatch.setattr(builtins, "range", replaced_range)
    return called


@pytest.fixture
def live(monkeypatch):
    live = LiveRun(monkeypatch)
    live.numbers(0)
    return live


def laid_on_both_dozens(dozens=(1, 2), table=TABLE):
    return [host("click_on_twelve", CASINO, table, dozens[0]), sleep(0.01),
            host("click_on_twelve", CASINO, table, dozens[1]), sleep(0.01)]


def select(unit, balance=100, table=TABLE):
    return host("click_at_base_unit", CASINO, table, CURRENCY, unit, balance, 100, VERSION)


def ends_with_the_failure(live, raised, failure, last_calls):
    assert raised.value is failure
    assert live.calls[-len(last_calls):] == last_calls
    assert live.records() == []


# ---- the countdown --------------------------------------------------------------

def test_a_countdown_whose_ticks_fail_ends_the_run_after_the_ticks_before(live, monkeypatch):
    failure = LoopFailure("no third tick")
    live.numbers(5, 5)
    host_range(monkeypatch, 7 * 60, lambda: failing_after(0, 1, failure=failure))
    with pytest.raises(LoopFailure) as raised:
        live.run(number=[1, 7, "FTW"], table=SIMULATOR, goal=10, liveStats=True)
    monkeypatch.undo()

    tick = [host("is_light", CASINO, SIMULATOR)]
    ends_with_the_failure(live, raised, failure, [
        host("get_base_units", CASINO, SIMULATOR, CURRENCY), select(1, balance=105.0, table=SIMULATOR),
        *tick, *publish(countdown(7, 0), [0, 1], [100, 105.0], 10), sleep(0.8),
        *tick, *publish(countdown(6, 59), [0, 1], [100, 105.0], 10), sleep(0.8)])


# ---- chip counts ----------------------------------------------------------------

def test_a_chip_count_whose_range_fails_ends_the_run_after_the_chips_laid(live, monkeypatch):
    failure = LoopFailure("no second chip")
    live.answer("Kestrune.find_best_combination", {5: 7})
    host_range(monkeypatch, 7, lambda: failing_after(0, failure=failure))
    with pytest.raises(LoopFailure) as raised:
        live.run()
    monkeypatch.undo()
    ends_with_the_failure(live, raised, failure, [select(5), *laid_on_both_dozens()])


class Combination:
    """A plan of chip counts whose items() fails after its first entry."""

    def __init__(self, failure):
        self.failure = failure

    def items(self):
        return failing_after((5, 1), failure=self.failure)


def test_chip_counts_whose_items_fail_end_the_run_after_the_entries_before(live):
    failure = LoopFailure("no second entry")
    live.answer("Kestrune.find_best_combination", Combination(failure))
    with pytest.raises(LoopFailure) as raised:
        live.run()
    ends_with_the_failure(live, raised, failure, [select(5), *laid_on_both_dozens()])


# ---- the plan's positions ----------------------------------------------------------

BETS, DOUBLES = [1, 0, 0], [0, 2, 0]      # three positions: no count of the plan is 3


def test_the_interpreters_len_of_the_chips_is_handed_to_a_host_range(live, monkeypatch):
    live.answer("Kestrune.optimize_bet_placement", ([9], [9]), (BETS, DOUBLES))
    real_range = builtins.range
    called = host_range(monkeypatch, 3, lambda: iter(real_range(3)))
    live.run(max_loss=15)          # one spin, lost
    monkeypatch.undo()

    assert [args for args in called if args == (3,)] == [(3,)]
    assert type(called[called.index((3,))][0]) is int
    double = [host("click_at_double", CASINO, TABLE, 100, VERSION), sleep(0.5)]
    start = live.names().index("Kestrune.click_at_base_unit")
    assert live.calls[start:start + 10] == [select(1), sleep(0.01), *laid_on_both_dozens(), *double, *double]


def test_positions_whose_range_fails_end_the_run_after_the_positions_before(live, monkeypatch):
    failure = LoopFailure("no second position")
    live.answer("Kestrune.optimize_bet_placement", ([9], [9]), (BETS, DOUBLES))
    host_range(monkeypatch, 3, lambda: failing_after(0, failure=failure))
    with pytest.raises(LoopFailure) as raised:
        live.run()
    monkeypatch.undo()
    ends_with_the_failure(live, raised, failure, [select(1), sleep(0.01), *laid_on_both_dozens()])


@pytest.mark.parametrize("bets", [5, None, object()])
def test_chips_without_a_length_end_the_run_with_the_interpreters_len_error(live, bets):
    live.answer("Kestrune.optimize_bet_placement", ([9], [9]), (bets, DOUBLES))
    with pytest.raises(TypeError) as raised:
        live.run()
    with pytest.raises(TypeError) as expected:
        len(bets)
    assert str(raised.value) == str(expected.value)
    assert live.names()[-2:] == ["Kestrune.optimize_bet_placement"] * 2
    assert live.records() == []
