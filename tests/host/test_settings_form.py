import json

import pytest

import settings_form


def test_the_form_writes_its_fields_under_appdata(tmp_path, monkeypatch):
    monkeypatch.setenv("APPDATA", str(tmp_path))
    path = settings_form.write_form_data("5", "10", "SDFLD",
                                         extra={"pause_Tarvel": "5", "mins_Tarvel": "10"})
    assert path == tmp_path / "Orvane_Roulette" / "form_data.txt"
    with open(path) as f:
        assert json.load(f) == {"pause": "5", "mins": "10", "options_Tarvel": "SDFLD",
                                "pause_Tarvel": "5", "mins_Tarvel": "10"}


@pytest.mark.parametrize("fields, stored", [
    ({"pause": 3, "mins": 1, "option": "FTW"}, {"pause": 3, "mins": 1, "options_Tarvel": "FTW"}),
    ({"pause": "", "mins": "", "option": "FTTL"}, {"pause": "", "mins": "", "options_Tarvel": "FTTL"}),
    ({"pause": None, "mins": None, "option": None}, {}),
])
def test_values_are_stored_as_given_and_none_is_left_out(tmp_path, fields, stored):
    path = settings_form.write_form_data(appdata=tmp_path, **fields)
    assert json.loads(path.read_text()) == stored


def test_an_emptied_file_has_no_bytes(tmp_path):
    settings_form.write_form_data("5", "10", "FTW", appdata=tmp_path)
    path = settings_form.empty_form_data(appdata=tmp_path)
    assert path.stat().st_size == 0


def test_without_appdata_the_folder_must_be_given(monkeypatch):
    monkeypatch.delenv("APPDATA", raising=False)
    with pytest.raises(KeyError, match="APPDATA"):
        settings_form.form_data_path()
