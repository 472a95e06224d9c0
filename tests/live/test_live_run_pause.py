"""A due pause: the smallest chip, the countdown with its keep-alive clicks,
the resynchronisation with the table, the screen-centre clicks, and the
stake that waited for it."""

import json
import sys

import pytest

from live_run_fakes import CASINO, CURRENCY, STRATEGY, TABLE, VERSION, LiveRun, call, countdown, host, publish, sleep

SIMULATOR = "Orvane Simulator"


@pytest.fixture
def live(monkeypatch):
    live = LiveRun(monkeypatch)
    live.numbers(5, 5)             # 105, then a pause before the second stake, 110
    return live


def pause_of(live):
    """The calls of the first pause: from the chip query to the second
    screen-centre click."""
    names = live.names()
    start = names.index("Kestrune.get_base_units")
    first_click = names.index("Kestrune.click_at", start)
    return live.calls[start:first_click + 3]


def run_with_pause(live, pause_time=0, **arguments):
    arguments.setdefault("goal", 10)
    return live.run(number=[1, pause_time, "FTW"], **arguments)


CENTRE = [host("click_at", 960.0, 540.0), sleep(0.01), host("click_at", 960.0, 540.0)]


def chip(balance=105.0, casino=CASINO, table=TABLE):
    return [host("get_base_units", casino, table, CURRENCY),
            host("click_at_base_unit", casino, table, CURRENCY, 1, balance, 100, VERSION)]


# ---- without live statistics: no countdown ----------------------------------------------

@pytest.mark.parametrize("table, resynchronised", [
    (TABLE, [host("bet_time_closed", CASINO, TABLE), host("can_I_bet", CASINO, TABLE),
             call("bet_on_dozens", CASINO, TABLE, "FTW", [], True)]),
    (SIMULATOR, []),
    ("Instant Roulette", []),
])
def test_a_pause_without_live_statistics_selects_the_smallest_chip_and_clicks_the_centre(live, table,
                                                                                          resynchronised):
    run_with_pause(live, pause_time=5, table=table)
    assert pause_of(live) == chip(table=table) + resynchronised + CENTRE
    # the stake that waited comes right after the pause
    after = live.names().index("Kestrune.click_at") + 3
    assert live.names()[after] == "Kestrune.optimize_bet_placement"
    assert live.names().count("Kestrune.get_base_units") == 1


def test_resynchronisation_starts_a_new_history_and_stakes_on_the_new_selection(live):
    handed_back = [30]
    live.select(([1, 2], False), ([1, 2], False), ([3, 1], False, handed_back))
    run_with_pause(live)

    assert len(live.histories) == 3                 # pass 1, pass 2, the pause's own selection
    before_pause, in_pause = live.histories[1:]
    assert in_pause is not before_pause and before_pause == [1]
    assert live.of("bet_on_dozens")[2][3:] == ([], True)
    stake = live.between("Kestrune.click_at", "Kestrune.result_check")
    assert [args[2] for name, args, _ in stake if name == "Kestrune.click_on_twelve"] == [3, 1]
    assert handed_back == [30, 1]


@pytest.mark.parametrize("can_i_bet_in_pause, selection_in_pause", [
    (False, None),                         # betting closed and not yet open again: nothing seeded
    (True, ([2, 3], True)),                # the selection itself leaves the history unseeded
])
def test_a_pause_that_leaves_the_history_unseeded_skips_its_stake(live, can_i_bet_in_pause, selection_in_pause):
    pausing = {"now": False}
    live.answer("Kestrune.get_base_units", call=lambda *args: pausing.update(now=True) or [5, 1, 25])
    live.answer("Kestrune.click_at", call=lambda *args: pausing.update(now=False))
    live.answer("Kestrune.can_I_bet", call=lambda *args: can_i_bet_in_pause or not pausing["now"])
    if selection_in_pause:
        live.select(([1, 2], False), ([1, 2], False), selection_in_pause, then=([1, 2], False))
    live.numbers(5, 17, 5)
    run_with_pause(live)

    after_pause = live.calls[live.names().index("Kestrune.click_at") + 3:]
    assert [name for name, _, _ in after_pause][:5] == [
        "time.sleep", "Kestrune.bet_time_closed", "Kestrune.can_I_bet", "Kestrune.result_check",
        "Kestrune.can_I_bet"]
    # The skipped spin is neither staked nor counted; the tracked balance
    # moves only with the two stakes that were settled.
    assert live.names().count("Kestrune.optimize_bet_placement") == 2
    assert live.of("Kestrune.save_balance") == [([0, 1, 1, 2],), ([100, 105.0, 105.0, 110.0],)]
    assert live.of("bet_on_dozens")[-1][3:] == ([], True)


def test_the_smallest_chip_is_the_minimum_of_what_the_table_offers(live):
    live.answer("Kestrune.get_base_units", then=(5, 0.5, 2.5, 1))
    run_with_pause(live, table=SIMULATOR)
    assert live.of("Kestrune.click_at_base_unit")[1][3] == 0.5


def test_an_empty_chip_list_ends_the_run_without_records(live):
    live.answer("Kestrune.get_base_units", then=[])
    with pytest.raises(ValueError, match=r"^min\(\) iterable argument is empty$"):
        run_with_pause(live)
    assert live.records() == []


# ---- countdown with live statistics ---------------------------------------------------------

def countdown_of(live):
    """Per tick, the names of its calls, and the tick titles."""
    pause = pause_of(live)
    ticks, current = [], []
    titles = []
    for name, args, _ in pause[2:]:
        current.append(name)
        if name == "window.update_graph":
            titles.append(args[0])
        if (name, args) == ("time.sleep", (0.8,)):
            ticks.append(current)
            current = []
    return ticks, titles, current


def test_a_five_minute_countdown_shows_each_second_and_never_clicks(live):
    live.answer("Kestrune.is_light", False, then=True)          # light through the whole pause
    run_with_pause(live, pause_time=5, table=SIMULATOR, liveStats=True)

    ticks, titles, after = countdown_of(live)
    assert len(ticks) == 300
    assert all(tick == ["Kestrune.is_light", "window.update_graph", "window.keep_alive", "time.sleep"]
               for tick in ticks)
    assert titles[:3] == [countdown(5, 0), countdown(4, 59), countdown(4, 58)]
    assert titles[59:62] == [countdown(4, 1), countdown(4, 0), countdown(3, 59)]
    assert titles[299:] == [countdown(0, 1), STRATEGY]
    assert "Kestrune.click_on_black" not in live.names()
    assert after == ["window.update_graph", "window.keep_alive", "Kestrune.click_at", "time.sleep",
                     "Kestrune.click_at"]


def test_countdown_updates_carry_the_samples_and_the_stake_per_spin(live):
    run_with_pause(live, pause_time=1, table=SIMULATOR, liveStats=True)
    updates = [args for name, args, _ in pause_of(live) if name == "window.update_graph"]
    assert updates[0] == (countdown(1, 0), [0, 1], [100, 105.0], 10)
    assert updates[-1] == (STRATEGY, [0, 1], [100, 105.0], 10)
    # the window is handed the run's own lists
    spins, balances = live.windows[0].lists[-1]
    assert live.windows[0].lists[3][0] is spins and live.windows[0].lists[3][1] is balances


@pytest.mark.parametrize("light_ticks, clicks_at", [
    (set(range(290, 321)) | set(range(400, 600)), [400]),
    (set(range(301, 310)), [301]),
    (set(range(300, 310)), []),                        # the stretch began at tick 300
    ({299, 301, 302, 304}, [301, 304]),                # one click per stretch
    (set(range(0, 600)), []),
    (set(range(350, 600, 2)), list(range(350, 600, 2))),
])
def test_keep_alive_clicks_once_per_light_stretch_after_tick_300(live, light_ticks, clicks_at):
    live.answer("Kestrune.is_light", False, *[tick in light_ticks for tick in range(600)], then=False)
    run_with_pause(live, pause_time=10, table=SIMULATOR, liveStats=True)

    ticks, _, _ = countdown_of(live)
    assert len(ticks) == 600
    clicked = [i for i, tick in enumerate(ticks) if "Kestrune.click_on_black" in tick]
    assert clicked == clicks_at
    for i in clicked:
        assert ticks[i] == ["Kestrune.is_light", "Kestrune.click_on_black", "time.sleep", "Kestrune.click_at_undo",
                            "window.update_graph", "window.keep_alive", "time.sleep"]
    assert live.of("Kestrune.click_on_black") == [(CASINO, SIMULATOR)] * len(clicks_at)
    assert live.of("Kestrune.click_at_undo") == [(CASINO, SIMULATOR, 105.0, 100)] * len(clicks_at)
    assert [args for name, args, _ in live.calls if name == "time.sleep" and args == (0.2,)] \
        == [(0.2,)] * len(clicks_at)


@pytest.mark.parametrize("casino, table", [("Stake_us", SIMULATOR), (CASINO, "Instant Roulette")])
def test_no_keep_alive_at_stake_us_or_instant_roulette(live, casino, table):
    live.answer("Kestrune.is_light", False, then=True)
    run_with_pause(live, pause_time=6, casino=casino, table=table, liveStats=True)
    ticks, _, _ = countdown_of(live)
    assert len(ticks) == 360
    assert all(tick == ["window.update_graph", "window.keep_alive", "time.sleep"] for tick in ticks)


@pytest.mark.parametrize("pause_time", [0, -1])
def test_a_countdown_of_no_ticks_still_shows_the_strategy_title_once(live, pause_time):
    run_with_pause(live, pause_time=pause_time, table=SIMULATOR, liveStats=True)
    assert pause_of(live) == chip(table=SIMULATOR) + publish(STRATEGY, [0, 1], [100, 105.0], 10) + CENTRE


@pytest.mark.parametrize("pause_time, message", [
    (1.5, "'float' object cannot be interpreted as an integer"),
    ("5", "'str' object cannot be interpreted as an integer"),
])
def test_a_pause_length_that_is_no_whole_number_fails_when_the_countdown_is_built(live, pause_time, message):
    with pytest.raises(TypeError, match=f"^{message}$"):
        run_with_pause(live, pause_time=pause_time, liveStats=True)
    assert live.names()[-1] == "Kestrune.click_at_base_unit" and live.records() == []


def test_without_live_statistics_any_pause_length_is_accepted(live):
    run_with_pause(live, pause_time=1.5, table=SIMULATOR)
    assert pause_of(live) == chip(table=SIMULATOR) + CENTRE


class CountdownStopped(Exception):
    pass


def stop_at_the_third_tick(live):
    """Ends a countdown too long to wait for at its third tick; the titles
    shown go to the list returned."""
    titles = []

    def update_graph(title, spins, balances, stake):
        if title.startswith("Pause"):
            titles.append(title)
        if len(titles) == 3:
            raise CountdownStopped
    live.answer("window.update_graph", call=update_graph)
    return titles


@pytest.mark.parametrize("mins, shown", [
    # from the settings form, as the form writes it
    ("99999999999999999999", [countdown(99999999999999999999, 0), countdown(99999999999999999998, 59),
                              countdown(99999999999999999998, 58)]),
    # more ticks than a machine integer holds, by one tick and by far
    (sys.maxsize // 60 + 1, [countdown(153722867280912931, 0), countdown(153722867280912930, 59),
                             countdown(153722867280912930, 58)]),
    (2 ** 64, [countdown(18446744073709551616, 0), countdown(18446744073709551615, 59),
               countdown(18446744073709551615, 58)]),
    (sys.maxsize // 60, [countdown(153722867280912930, 0), countdown(153722867280912929, 59),
                         countdown(153722867280912929, 58)]),
])
def test_a_pause_of_any_whole_number_of_minutes_counts_down_from_its_length(live, monkeypatch, tmp_path, mins,
                                                                              shown):
    number = [1, mins, "FTW"]
    if isinstance(mins, str):
        monkeypatch.setenv("APPDATA", str(tmp_path))
        settings_file = tmp_path / "Orvane_Roulette" / "form_data.txt"
        settings_file.parent.mkdir()
        settings_file.write_text(json.dumps({"pause": "1", "mins": mins, "options_Tarvel": "FTW"}))
        number = 0
    titles = stop_at_the_third_tick(live)
    with pytest.raises(CountdownStopped):
        live.run(number=number, table=SIMULATOR, goal=10, liveStats=True)
    assert titles == shown
    assert live.names().count("Kestrune.is_light") == 1 + 3       # start-up, then one look per tick


def test_a_pause_of_minus_any_number_of_minutes_has_no_ticks(live):
    run_with_pause(live, pause_time=-10 ** 20, table=SIMULATOR, liveStats=True)
    assert pause_of(live) == chip(table=SIMULATOR) + publish(STRATEGY, [0, 1], [100, 105.0], 10) + CENTRE
