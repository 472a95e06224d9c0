"""A live run that takes its settings from the run settings file: where the
file lies, the wait until the host has written it, its emptying once read,
and the pause and option settings the run derives from it."""

import json

import pytest

import Tarvel
from live_run_fakes import LiveRun, call, countdown, sleep
from option_codes import unknown_option_message

real_read_data_from_file = Tarvel.read_data_from_file
real_process_data = Tarvel.process_data


@pytest.fixture
def appdata(monkeypatch, tmp_path):
    monkeypatch.setenv("APPDATA", str(tmp_path))
    return tmp_path


@pytest.fixture
def settings_file(appdata):
    return appdata / "Orvane_Roulette" / "form_data.txt"


def write_settings(path, **fields):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(fields))


@pytest.fixture
def live(monkeypatch):
    """A live run whose reads of the settings file and whose process_data
    calls go into the log (the module's own functions do the work)."""
    live = LiveRun(monkeypatch)
    live.after_read = None

    def read_data_from_file(path):
        live.recorder.record("read_data_from_file", (path,), {})
        data = real_read_data_from_file(path)
        if live.after_read is not None:
            live.after_read(data)
        return data

    def process_data(data):
        live.recorder.record("process_data", (data,), {})
        return real_process_data(data)

    monkeypatch.setattr(Tarvel, "read_data_from_file", read_data_from_file)
    monkeypatch.setattr(Tarvel, "process_data", process_data)
    live.numbers(5)
    return live


def test_settings_waiting_in_the_file_are_read_at_once_and_consumed(live, settings_file):
    write_settings(settings_file, pause="", mins="", options_Tarvel="SDFTD")
    live.run(number=0)

    data = {"pause": "", "mins": "", "options_Tarvel": "SDFTD"}
    assert live.calls[:4] == [
        call("read_data_from_file", str(settings_file)),
        call("process_data", data),
        call("process_data", data),
        call("pyautogui.size"),
    ]
    assert settings_file.read_text() == ""
    assert [args[2] for args in live.of("bet_on_dozens")] == ["SDFTD"]


@pytest.mark.parametrize("waiting", ["", "null"])
def test_the_run_waits_a_tenth_of_a_second_between_reads_until_settings_arrive(live, settings_file, waiting):
    settings_file.parent.mkdir(parents=True)
    settings_file.write_text(waiting)
    reads = []

    def host_writes_on_the_third_read(data):
        reads.append(data)
        if len(reads) == 2:
            assert settings_file.read_text() == waiting     # never emptied while it held nothing
            write_settings(settings_file, options_Tarvel="FTTL")

    live.after_read = host_writes_on_the_third_read
    live.run(number=0)

    path = str(settings_file)
    assert live.calls[:6] == [
        call("read_data_from_file", path), sleep(0.1),
        call("read_data_from_file", path), sleep(0.1),
        call("read_data_from_file", path),
        call("process_data", {"options_Tarvel": "FTTL"}),
    ]
    assert settings_file.read_text() == ""
    assert [args[2] for args in live.of("bet_on_dozens")] == ["FTTL"]


def test_a_host_write_right_after_a_read_that_found_nothing_is_not_lost(live, settings_file):
    settings_file.parent.mkdir(parents=True)
    settings_file.write_text("")
    reads = []

    def host_writes_just_after_the_first_read(data):
        reads.append(data)
        if len(reads) == 1:
            write_settings(settings_file, options_Tarvel="SDFLD")

    live.after_read = host_writes_just_after_the_first_read
    live.recorder.fail_at(100)         # a lost write would leave the run waiting for ever
    live.run(number=0)

    assert live.names()[:4] == ["read_data_from_file", "time.sleep", "read_data_from_file", "process_data"]
    assert [args[2] for args in live.of("bet_on_dozens")] == ["SDFLD"]
    assert settings_file.read_text() == ""


def test_the_settings_folder_is_made_under_appdata_before_the_first_read(live, appdata):
    with pytest.raises(FileNotFoundError):
        live.run(number=0)
    assert (appdata / "Orvane_Roulette").is_dir()
    assert live.names() == ["read_data_from_file"]


def test_without_appdata_the_run_fails_with_the_environments_key_error(live, monkeypatch):
    monkeypatch.delenv("APPDATA", raising=False)
    with pytest.raises(KeyError, match="APPDATA"):
        live.run(number=0)
    assert live.calls == []


def pauses(live):
    """(stake number, countdown labels) of each pause the run took."""
    taken, stakes, labels = [], 0, None
    for name, args, _ in live.calls:
        if name == "Kestrune.optimize_bet_placement":
            if labels is not None:
                taken.append((stakes + 1, labels))
                labels = None
            stakes += 1
        elif name == "Kestrune.get_base_units":
            labels = []
        elif name == "window.update_graph" and labels is not None and args[0].startswith("Pause"):
            labels.append(args[0])
    return taken


@pytest.mark.parametrize("pause", [None, False, 0, 0.0, "", " ", "0", "00", "-0"])
def test_no_pause_values_mean_no_pause_and_the_length_is_not_looked_at(live, settings_file, pause):
    fields = dict(mins="not a number", options_Tarvel="FTW")
    if pause is not None:
        fields["pause"] = pause
    write_settings(settings_file, **fields)
    live.numbers(0, 0, 0, then=5)          # ten spins: 90, 80, 70, 75 ... 105
    live.run(number=0, goal=5, liveStats=True)

    assert live.names().count("process_data") == 2          # the pause value, then the option
    assert pauses(live) == []


@pytest.mark.parametrize("pause, mins, after_spins, ticks", [
    ("2", "1", 2, 60),
    (3, 0, 3, 0),
    (" 1 ", 2.9, 1, 120),        # blanks around a number, a length truncated toward zero
    (True, "1", 1, 60),
    (1.9, "0", 1, 0),
])
def test_pause_settings_are_converted_with_the_interpreters_int(live, settings_file, pause, mins, after_spins,
                                                               ticks):
    write_settings(settings_file, pause=pause, mins=mins, options_Tarvel="FTW")
    live.numbers(*[0] * after_spins, then=5)
    live.run(number=0, table="Orvane Simulator", goal=5, max_loss=100, liveStats=True)

    (stake, labels), *_ = pauses(live)
    assert stake == after_spins + 1
    assert len(labels) == ticks
    if ticks:
        assert labels[0] == countdown(ticks // 60, 0) and labels[-1] == countdown(0, 1)


@pytest.mark.parametrize("fields, error", [
    (dict(pause="5"), TypeError),                       # no length given
    (dict(pause="5", mins=None), TypeError),
    (dict(pause="5", mins="five"), ValueError),
    (dict(pause="  ", mins="1"), ValueError),           # two blanks are no no-pause value
    (dict(pause="x", mins="1"), ValueError),
    (dict(pause=[], mins="1"), TypeError),
])
def test_settings_that_do_not_convert_end_the_run_before_the_table_is_touched(live, settings_file, fields, error):
    write_settings(settings_file, options_Tarvel="FTW", **fields)
    with pytest.raises(error) as raised:
        live.run(number=0)
    expected = None
    try:
        int(fields["pause"])
        int(fields.get("mins"))
    except Exception as conversion_error:     # the interpreter's own message
        expected = str(conversion_error)
    assert str(raised.value) == expected
    assert settings_file.read_text() == ""    # the settings were consumed
    assert not [name for name in live.names() if name.startswith(("Kestrune", "pyautogui"))]


def test_a_file_without_an_option_code_fails_with_the_unknown_option_error(live, settings_file):
    write_settings(settings_file, pause="0")
    with pytest.raises(ValueError) as raised:
        live.run(number=0)
    assert str(raised.value) == unknown_option_message(None)
    assert settings_file.read_text() == ""
    assert live.names() == ["read_data_from_file", "process_data", "process_data"]
