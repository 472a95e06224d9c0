"""The run's settings come from process_data as the module holds it when
the settings file is read: a replacement whose answer is too short, or that
fails when it is asked for the pause length, ends the run with that error
before the table is touched, as `int(process_data(data)[1])` does."""

import json

import pytest

import Tarvel
from live_run_fakes import LiveRun


class SettingsFailure(Exception):
    pass


def short_answer(data):
    return (data["pause"],)


def fails_at_second_call():
    calls = []

    def process_data(data):
        calls.append(data)
        if len(calls) == 2:
            raise SettingsFailure("no length")
        return data["pause"], data["mins"], data["options_Tarvel"]

    return process_data


@pytest.mark.parametrize("replacement, error, message", [
    (lambda: short_answer, IndexError, "tuple index out of range"),
    (fails_at_second_call, SettingsFailure, "no length"),
])
def test_a_replaced_process_data_that_gives_no_pause_length_ends_the_run(monkeypatch, tmp_path, replacement,
                                                                         error, message):
    monkeypatch.setenv("APPDATA", str(tmp_path))
    settings_file = tmp_path / "Orvane_Roulette" / "form_data.txt"
    settings_file.parent.mkdir()
    settings_file.write_text(json.dumps({"pause": "2", "mins": "3", "options_Tarvel": "FTW"}))
    live = LiveRun(monkeypatch)
    monkeypatch.setattr(Tarvel, "process_data", replacement())
    with pytest.raises(error, match=f"^{message}$"):
        live.run(number=0)
    assert not [name for name in live.names() if name.startswith(("Kestrune", "pyautogui"))]
    assert settings_file.read_text() == ""      # the settings were consumed before they were turned into the run's
