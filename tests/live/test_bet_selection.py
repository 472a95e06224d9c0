"""The choice of the two dozens to back: reading the table's past numbers,
the single read, later spins, the fallbacks, and the traces they leave."""

import pytest

import Tarvel
from recording_host import HostFailure, Recorder, install_fakes
from option_codes import OPTION_PATTERNS, unknown_option_message
from tracebacks import traceback_names

CASINO, TABLE = "Orvane Casino", "Lightning Roulette"


@pytest.fixture
def recorder(monkeypatch):
    recorder = Recorder()
    install_fakes(monkeypatch, Tarvel, recorder)
    return recorder


def show(recorder, *newest_first):
    """The table shows these winning numbers, position 1 first."""
    recorder.answer("Kestrune.result_check", call=lambda casino, table, position: newest_first[position - 1])


def history_read_trace(reads):
    trace = []
    for position in range(1, reads + 1):
        trace += [("time.sleep", (0.5,), {}), ("Kestrune.result_check", (CASINO, TABLE, position), {})]
    return trace


# ---- history read (first spin at any casino but "Stake_us") -------------------

@pytest.mark.parametrize("option, newest_first, reads, pair, history", [
    ("FTW", [0, 17, 20, 5], 4, [2, 1], [1, 2, 2, 0]),
    ("FTW", [14] + [0, 20] * 6, 13, [2, 1], [2, 0] * 6 + [2]),
    ("FTW", [30] * 13, 13, [3, 1], [3] * 13),
    ("FTW", [7] * 13, 13, [1, 2], [1] * 13),
    ("FTW", [0] * 13, 13, [1, 3], [0] * 13),
    ("FTW", [0] * 12 + [5], 13, [1, 2], [1] + [0] * 12),
    ("FTTL", [0, 0, 30], 3, [1, 2], [3, 0, 0]),
    ("FTTL", [13], 1, [1, 3], [2]),
    ("FTTL", [0] * 13, 13, [1, 3], [0] * 13),
    ("SDFTD", [14, 0, 5], 3, [2, 1], [1, 0, 2]),
    ("SDFLD", [14, 0, 5], 3, [2, 3], [1, 0, 2]),
    ("SDFLD", [36], 1, [2, 1], [3]),
    ("SDFTD", [0, 20] * 6 + [14], 13, [2, 3], [2] + [2, 0] * 6),
    ("SDFLD", [0, 20] * 6 + [14], 13, [2, 3], [2] + [2, 0] * 6),
])
def test_history_read_waits_before_each_read_and_stops_once_the_pattern_settles(
        recorder, option, newest_first, reads, pair, history):
    show(recorder, *newest_first)
    start = Tarvel.time.now
    given = []
    dozens, first_round, results = Tarvel.bet_on_dozens(CASINO, TABLE, option, given, True)

    assert recorder.calls == history_read_trace(reads)
    assert Tarvel.time.now - start == pytest.approx(0.5 * reads)
    assert (dozens, first_round, results) == (pair, False, history)
    assert first_round is False and type(dozens) is list
    # The reads went into the caller's list newest first; the history handed
    # back is a new list, oldest first.
    assert results is not given and given == history[::-1]


# ---- single read ("Stake_us") --------------------------------------------------

@pytest.mark.parametrize("option, calls", [
    # (winning number read, pair, flag afterwards, history afterwards), one call each
    ("FTW", [(8, [1, 2], True, [1]), (30, [1, 3], False, [1, 3])]),
    ("FTW", [(0, [1, 3], True, [0]), (20, [2, 1], True, [0, 2]), (14, [2, 1], True, [0, 2, 2])]),
    ("FTTL", [(20, [1, 3], False, [2])]),
    ("FTTL", [(0, [1, 3], True, [0]), (33, [1, 2], False, [0, 3])]),
    ("SDFTD", [(15, [2, 3], True, [2]), (7, [2, 1], False, [2, 1])]),
    ("SDFLD", [(15, [2, 3], True, [2]), (7, [2, 3], False, [2, 1])]),
])
def test_single_read_reads_position_one_once_per_call_without_waiting(recorder, option, calls):
    results = []
    for number, pair, flag, history in calls:
        recorder.calls.clear()
        recorder.answer("Kestrune.result_check", number)
        dozens, first_round, returned = Tarvel.bet_on_dozens("Stake_us", TABLE, option, results, True)

        assert recorder.calls == [("Kestrune.result_check", ("Stake_us", TABLE, 1), {})]
        assert (dozens, first_round) == (pair, flag) and type(first_round) is bool
        assert returned is results and results == history


# ---- later spins -----------------------------------------------------------------

@pytest.mark.parametrize("option, history, pair", [
    ("FTW", [1, 0, 2], [1, 2]), ("FTTL", [1, 0, 2], [1, 3]),
    ("SDFTD", [1, 0, 2], [2, 1]), ("SDFLD", [1, 0, 2], [2, 3]),
    ("FTW", [3, 1, 1, 0], [3, 1]), ("SDFLD", [3, 2, 2], [2, 1]),
    # FTTL with no decided spin: the first two of [1, 2, 3]
    ("FTTL", [0, 0], [1, 2]), ("FTTL", [], [1, 2]),
    # too short a pattern: the option's fallback pair
    ("FTW", [2, 0, 2], [2, 1]), ("FTW", [1], [1, 2]), ("FTW", [3, 3], [3, 1]),
    ("FTW", [0], [1, 3]), ("FTW", [], [1, 3]),
    ("SDFTD", [2, 2, 0], [2, 3]), ("SDFLD", [], [2, 3]),
])
def test_later_spins_take_the_pair_from_the_history_without_reading_the_table(recorder, option, history, pair):
    results = list(history)
    dozens, first_round, returned = Tarvel.bet_on_dozens(CASINO, TABLE, option, results, False)

    assert recorder.calls == []
    assert dozens == pair and first_round is False
    assert returned is results and results == history


@pytest.mark.parametrize("first_round, reads", [
    (False, 0), (0, 0), ([], 0), ("", 0), (True, 1), (1, 1), ([0], 1), ("no", 1),
])
def test_first_spin_flag_is_taken_by_its_truth_and_kept_unless_a_read_clears_it(recorder, first_round, reads):
    show(recorder, 36)
    dozens, flag, _ = Tarvel.bet_on_dozens("Stake_us", TABLE, "SDFTD", [3], first_round)
    assert len(recorder.of("Kestrune.result_check")) == reads
    assert dozens == [2, 3] and flag is (False if reads else first_round)


def test_keywords_name_the_parameters_in_any_mix(recorder):
    results = [2, 3]
    assert Tarvel.bet_on_dozens(CASINO, first_round=False, results=results, option="FTW", table=TABLE) \
        == ([2, 3], False, results)
    with pytest.raises(TypeError, match=r"^bet_on_dozens\(\) takes exactly 5 positional arguments \(4 given\)$"):
        Tarvel.bet_on_dozens(CASINO, TABLE, "FTW", results)


# ---- unknown option codes ----------------------------------------------------

class Text(str):
    pass


@pytest.mark.parametrize("option", [None, "ftw", "FTW ", "", b"FTW", 1, ["FTW"]])
def test_unknown_option_raises_value_error_before_anything_else(recorder, option):
    results = []
    with pytest.raises(ValueError) as raised:
        Tarvel.bet_on_dozens(CASINO, TABLE, option, results, True)
    assert str(raised.value) == unknown_option_message(option)
    assert recorder.calls == [] and results == []
    assert traceback_names(raised.value).count("Tarvel.bet_on_dozens") == 1


def test_option_given_as_a_str_subclass_with_a_known_text_is_accepted(recorder):
    assert Tarvel.bet_on_dozens(CASINO, TABLE, Text("SDFLD"), [1], False)[0] == [2, 3]


# ---- failures --------------------------------------------------------------------

@pytest.mark.parametrize("failing_call, kept", [
    (0, []),      # the first wait
    (3, [2]),     # the second read
    (5, [2, 2]),  # the third read
])
def test_host_failure_propagates_unchanged_and_keeps_the_entries_read_before(recorder, failing_call, kept):
    show(recorder, 20, 14, 7)
    recorder.fail_at(failing_call)
    results = []
    with pytest.raises(HostFailure) as raised:
        Tarvel.bet_on_dozens(CASINO, TABLE, "FTW", results, True)

    assert raised.value is recorder.failure
    assert len(recorder.calls) == failing_call + 1
    assert results == kept
    assert traceback_names(raised.value).count("Tarvel.bet_on_dozens") == 1


def test_get_dozen_failure_propagates_from_the_replaced_function(recorder, monkeypatch):
    failure = ArithmeticError("cannot classify")

    def broken_get_dozen(result):
        raise failure

    monkeypatch.setattr(Tarvel, "get_dozen", broken_get_dozen)
    show(recorder, 5)
    with pytest.raises(ArithmeticError) as raised:
        Tarvel.bet_on_dozens("Stake_us", TABLE, "FTW", [], True)
    assert raised.value is failure
    names = traceback_names(raised.value)
    assert names.count("Tarvel.bet_on_dozens") == 1 and "broken_get_dozen" in names


def test_deleted_get_dozen_fails_with_name_error_at_the_first_read(recorder, monkeypatch):
    monkeypatch.delattr(Tarvel, "get_dozen")
    show(recorder, 5)
    with pytest.raises(NameError, match=r"^name 'get_dozen' is not defined$"):
        Tarvel.bet_on_dozens(CASINO, TABLE, "FTW", [], True)
    assert recorder.names() == ["time.sleep", "Kestrune.result_check"]


# ---- look-ups at call time -----------------------------------------------------

def test_replaced_get_dozen_classifies_the_numbers_read(recorder, monkeypatch):
    seen = []

    def get_dozen(result):
        seen.append(result)
        return {17: 3, 20: 1}[result]

    monkeypatch.setattr(Tarvel, "get_dozen", get_dozen)
    show(recorder, 17, 20)
    assert Tarvel.bet_on_dozens(CASINO, TABLE, "FTW", [], True) == ([3, 1], False, [1, 3])
    assert seen == [17, 20]


@pytest.mark.parametrize("option, pattern", OPTION_PATTERNS.items())
def test_replaced_pattern_function_is_the_one_asked(recorder, monkeypatch, option, pattern):
    asked = []
    answers = iter([[3, 1], [3, 1, 2]])

    def replacement(lst):
        asked.append((lst, list(lst)))
        return next(answers)

    monkeypatch.setattr(Tarvel, pattern, replacement)
    show(recorder, 5)
    results = []
    assert Tarvel.bet_on_dozens(CASINO, TABLE, option, results, True) == ([3, 1], False, [1])
    assert len(asked) == 1 and asked[0][0] is results and asked[0][1] == [1]

    dozens, _, returned = Tarvel.bet_on_dozens(CASINO, TABLE, option, [2], False)
    assert dozens == [3, 1] and asked[1][1] == [2]
