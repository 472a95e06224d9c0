"""A pause whose betting window is still open when it ends: the table's
history is not read again and the run stakes at once on the dozens chosen
before the pause, with the history it had."""

from live_run_fakes import CASINO, CURRENCY, TABLE, VERSION, LiveRun, host, sleep


def test_a_pause_that_ends_with_betting_open_keeps_the_history_and_the_selection(monkeypatch):
    live = LiveRun(monkeypatch)
    pausing = {"now": False}
    live.answer("Kestrune.get_base_units", call=lambda *args: pausing.update(now=True) or [5, 1, 25])
    live.answer("Kestrune.click_at", call=lambda *args: pausing.update(now=False))
    live.answer("Kestrune.bet_time_closed", call=lambda *args: not pausing["now"])
    live.select(([1, 2], False), ([3, 1], False))
    live.numbers(5, 30)             # 105 on dozen 1, then 110 on dozen 3
    live.run(number=[1, 0, "FTW"], goal=10)

    start = live.names().index("Kestrune.get_base_units")
    centre = host("click_at", 960.0, 540.0)
    assert live.calls[start:start + 7] == [
        host("get_base_units", CASINO, TABLE, CURRENCY),
        host("click_at_base_unit", CASINO, TABLE, CURRENCY, 1, 105.0, 100, VERSION),
        host("bet_time_closed", CASINO, TABLE),          # still open: no resynchronisation
        centre, sleep(0.01), centre,
        host("optimize_bet_placement", CASINO, TABLE, CURRENCY, 2, 10, VERSION)]
    assert len(live.histories) == 2 and live.histories[1] is live.histories[0]
    assert [args[2] for args in live.of("Kestrune.click_on_twelve")][2:] == [3, 1]
    assert live.of("Kestrune.save_balance") == [([0, 1, 2],), ([100, 105.0, 110.0],)]
