"""Entry and start-up of a live run: the calling form, the checks made
before anything touches the table, the start values, the wait while the
table shows its light state, and the statistics window's first point."""

import pytest

import Tarvel
from live_run_fakes import (CASINO, CURRENCY, STRATEGY, TABLE, TO_ADDR, VERSION, LiveRun, call, host, open_window,
                            publish, sleep)
from option_codes import OPTION_CODES, unknown_option_message
from tracebacks import traceback_names

ARGUMENTS = [CASINO, TABLE, CURRENCY, 5, 100, 5, 50, [0, 0, "FTW"], TO_ADDR, VERSION, False]


@pytest.fixture
def live(monkeypatch):
    return LiveRun(monkeypatch)


def entries_after_the_run(error):
    """The entries of the traceback from the run's own entry on."""
    names = traceback_names(error)
    return names[names.index("run") + 1:]


# ---- calling form ---------------------------------------------------------------------

def test_all_eleven_parameters_by_position_run_like_the_keyword_call(live):
    live.numbers(5)
    assert Tarvel.Tarvel_Strategy(*ARGUMENTS) is None
    by_position = list(live.calls)

    live.recorder.calls.clear()
    live.numbers(5)
    live.run(goal=5)
    assert live.calls == by_position


@pytest.mark.parametrize("args, kwargs, message", [
    (ARGUMENTS[:10], {}, r"Tarvel_Strategy\(\) takes exactly 11 positional arguments \(10 given\)"),
    (ARGUMENTS + [1], {}, r"Tarvel_Strategy\(\) takes exactly 11 positional arguments \(12 given\)"),
    (ARGUMENTS[:3], dict(zip(["base_unit", "goal"], [5, 5], strict=True)),
     r"Tarvel_Strategy\(\) takes exactly 11 positional arguments \(4 given\)"),
    (ARGUMENTS, {"liveStats": True},
     r"Tarvel_Strategy\(\) got multiple values for keyword argument 'liveStats'"),
    (ARGUMENTS, {"live_stats": True}, r"Tarvel_Strategy\(\) got an unexpected keyword argument 'live_stats'"),
])
def test_wrong_calls_fail_with_the_interpreters_type_error_before_anything_else(live, args, kwargs, message):
    with pytest.raises(TypeError, match=f"^{message}$"):
        Tarvel.Tarvel_Strategy(*args, **kwargs)
    assert live.calls == []


# ---- checks before the run starts ----------------------------------------------------------

@pytest.mark.parametrize("base_unit, stake", [
    (0, 0), (-1, -2), (0.001, 0.0), (-0.001, -0.0), (float("nan"), float("nan")),
])
def test_a_stake_per_spin_that_is_not_positive_is_refused_before_anything_else(live, monkeypatch, tmp_path,
                                                                               base_unit, stake):
    clock_reads = []
    monkeypatch.setattr(live.clock, "time", lambda: clock_reads.append(1) or 0.0)
    monkeypatch.setenv("APPDATA", str(tmp_path))

    with pytest.raises(ValueError) as raised:
        live.run(base_unit=base_unit, number=0)

    assert str(raised.value) == f"base_unit {base_unit!r} gives a stake per spin of {stake!r}; " \
                                "it must be greater than 0"
    assert entries_after_the_run(raised.value) == ["Tarvel.Tarvel_Strategy"]
    assert live.calls == [] and clock_reads == []
    assert not (tmp_path / "Orvane_Roulette").exists()


def test_the_smallest_stake_that_rounds_above_zero_is_played(live):
    live.answer("Kestrune.find_best_combination", then={0.01: 1})
    live.run(base_unit=0.005, initial_balance=1, max_loss=0.01, goal=1)       # round(0.01, 2)
    assert live.of("Kestrune.optimize_bet_placement")[0][4] == 0.01


@pytest.mark.parametrize("option", ["XYZ", "ftw", "FTW ", None, 3, b"FTW"])
def test_an_unknown_option_code_is_refused_before_the_table_is_touched(live, option):
    with pytest.raises(ValueError) as raised:
        live.run(number=[0, 0, option])
    assert str(raised.value) == unknown_option_message(option)
    assert entries_after_the_run(raised.value) == ["Tarvel.Tarvel_Strategy"]
    assert live.calls == []


@pytest.mark.parametrize("option", OPTION_CODES)
def test_each_known_option_code_reaches_the_bet_selection_as_given(live, option):
    live.numbers(5)
    live.run(number=(0, 0, option))
    assert [args[2] for args in live.of("bet_on_dozens")] == [option]


@pytest.mark.parametrize("number, error, message", [
    (5, TypeError, "'int' object is not subscriptable"),
    ([1, 2], IndexError, "list index out of range"),
    (None, TypeError, "'NoneType' object is not subscriptable"),
])
def test_a_number_that_is_neither_zero_nor_a_triple_fails_as_indexing_fails(live, monkeypatch, number, error,
                                                                            message):
    monkeypatch.delenv("APPDATA", raising=False)     # the settings file is not looked for
    with pytest.raises(error, match=f"^{message}$"):
        live.run(number=number)
    assert live.calls == []


def test_settings_handed_by_the_caller_leave_the_settings_file_alone(live, monkeypatch):
    monkeypatch.delenv("APPDATA", raising=False)
    monkeypatch.setattr(Tarvel, "read_data_from_file", lambda path: pytest.fail("the settings file was read"))
    live.numbers(5)
    live.run(number=[5, 10, "SDFLD"])
    assert [args[2] for args in live.of("bet_on_dozens")] == ["SDFLD"]


# ---- start-up --------------------------------------------------------------------------

@pytest.mark.parametrize("light_answers, wait", [
    ([False], []),
    ([True, False], [host("mute", CASINO, TABLE), host("speak_message"), sleep(7), host("speak_message"),
                     host("is_light", CASINO, TABLE)]),
    ([True, True, True, False], [host("mute", CASINO, TABLE), host("speak_message"), sleep(7),
                                 host("speak_message")] + [host("is_light", CASINO, TABLE)] * 3),
    ([1, [0], "", 0], [host("mute", CASINO, TABLE), host("speak_message"), sleep(7), host("speak_message"),
                       host("is_light", CASINO, TABLE), host("is_light", CASINO, TABLE)]),
])
def test_start_up_waits_while_the_table_shows_its_light_state_speaking_once(live, light_answers, wait):
    live.answer("Kestrune.is_light", *light_answers, then=False)
    live.numbers(5)
    live.run()
    assert live.calls[:3 + len(wait) + 1] == [
        call("pyautogui.size"),
        host("max_bets", CASINO, TABLE),
        host("is_light", CASINO, TABLE),
        *wait,
        host("can_I_bet", CASINO, TABLE),
    ]


def test_the_window_opens_after_the_wait_and_shows_the_callers_bankroll_first(live):
    live.numbers(5)
    live.run(initial_balance=2.675, base_unit=0.5, goal=0.5, max_loss=2, liveStats=True)
    assert live.calls[2:8] == [
        host("is_light", CASINO, TABLE),
        open_window(2.675),
        *publish(STRATEGY, [0], [2.675], 0),
        host("can_I_bet", CASINO, TABLE),
        *publish(STRATEGY, [0], [2.67], 1.0)[:1],
    ]
    # The first point is made of lists of its own; the run's samples go on in others.
    first, *later = live.windows[0].lists
    assert all(first[0] is not spins and first[1] is not balances for spins, balances in later)


@pytest.mark.parametrize("live_stats", [False, 0, "", None, []])
def test_without_live_statistics_no_window_is_made_or_fed(live, live_stats):
    live.numbers(5)
    live.run(liveStats=live_stats)
    assert not [name for name in live.names() if name.startswith(("Live_Graph", "window"))]


@pytest.mark.parametrize("size, error, message", [
    ((1920, 1080, 1), ValueError, r"too many values to unpack \(expected 2\)"),
    ([1920], ValueError, r"not enough values to unpack \(expected 2, got 1\)"),
    (1920, TypeError, "cannot unpack non-iterable int object"),
])
def test_a_screen_size_of_other_than_two_values_fails_before_the_table_is_asked(live, size, error, message):
    live.answer("pyautogui.size", then=size)
    with pytest.raises(error, match=f"^{message}$"):
        live.run()
    assert live.names() == ["pyautogui.size"]


def test_a_screen_size_that_is_any_iterable_of_two_is_unpacked(live):
    live.answer("pyautogui.size", then=iter([1366, 767]))
    live.numbers(5, 5)
    live.run(number=[1, 0, "FTW"], table="Orvane Simulator", goal=10)
    assert live.of("Kestrune.click_at") == [(683.0, 383.5), (683.0, 383.5)]


def test_limits_without_a_sixth_element_fail_before_the_start_up_wait(live):
    live.answer("Kestrune.max_bets", then=(50, 100, 150, 200, 300))
    with pytest.raises(IndexError):
        live.run()
    assert live.names() == ["pyautogui.size", "Kestrune.max_bets"]
