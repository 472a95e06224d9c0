"""Reading the run settings file and splitting out its three settings."""

import builtins
import json
import types

import pytest

import Tarvel
from platform_text import undecodable_byte
from tracebacks import traceback_names


@pytest.fixture
def opened(monkeypatch):
    """Every file the built-in open hands out, with the arguments it got."""
    files = []
    real_open = builtins.open

    def recording_open(*args, **kwargs):
        file = real_open(*args, **kwargs)
        files.append((args, kwargs, file))
        return file

    monkeypatch.setattr(builtins, "open", recording_open)
    return files


@pytest.fixture
def settings_file(tmp_path):
    path = tmp_path / "form_data.txt"

    def write(content):
        (path.write_bytes if isinstance(content, bytes) else path.write_text)(content)
        return str(path)

    return write


# ---- read_data_from_file ---------------------------------------------------------

def test_empty_file_gives_none_without_opening_it(settings_file, opened):
    assert Tarvel.read_data_from_file(settings_file("")) is None
    assert opened == []


@pytest.mark.parametrize("content, value", [
    ('{"pause": "5", "mins": 10, "options_Tarvel": "FTW", "pause_Tarvel": "3"}',
     {"pause": "5", "mins": 10, "options_Tarvel": "FTW", "pause_Tarvel": "3"}),
    ("null", None),
    ("\r\n{\r\n  \"mins\": 2\r\n}\r\n", {"mins": 2}),
    ("[1, 2]", [1, 2]),
    (" 7 ", 7),
])
def test_file_is_parsed_as_one_json_text_and_closed(settings_file, opened, content, value):
    path = settings_file(content)
    assert Tarvel.read_data_from_file(path) == value
    [(args, kwargs, file)] = opened
    assert (args, kwargs) == ((path,), {})  # text mode, default encoding
    assert file.closed


@pytest.mark.parametrize("content, error", [
    (b'{"pause": "' + undecodable_byte() + b'"}', UnicodeDecodeError),
    ('{"pause": 5, ', json.JSONDecodeError),
    ("   ", json.JSONDecodeError),
])
def test_undecodable_or_incomplete_file_fails_with_the_file_closed(settings_file, opened, content, error):
    with pytest.raises(error) as raised:
        Tarvel.read_data_from_file(settings_file(content))
    [(_, _, file)] = opened
    assert file.closed
    assert traceback_names(raised.value).count("Tarvel.read_data_from_file") == 1


def test_missing_file_fails_with_file_not_found_before_any_open(tmp_path, opened):
    with pytest.raises(FileNotFoundError) as raised:
        Tarvel.read_data_from_file(str(tmp_path / "form_data.txt"))
    assert opened == []
    assert traceback_names(raised.value).count("Tarvel.read_data_from_file") == 1


def test_size_query_and_parser_are_the_module_namespace_ones(settings_file, monkeypatch):
    calls = []
    path = settings_file("{}")

    def stat(file_path):
        calls.append(("stat", file_path))
        return types.SimpleNamespace(st_size=sizes.pop(0))

    def load(file):
        calls.append(("load", file.read()))
        return {"parsed": True}

    sizes = [0, 2]
    monkeypatch.setattr(Tarvel, "os", types.SimpleNamespace(stat=stat))
    monkeypatch.setattr(Tarvel, "json", types.SimpleNamespace(load=load))
    assert Tarvel.read_data_from_file(path) is None
    assert Tarvel.read_data_from_file(path) == {"parsed": True}
    assert calls == [("stat", path), ("stat", path), ("load", "{}")]


class FakeFile:
    def __init__(self, log, close_fails):
        self.log, self.close_fails = log, close_fails

    def close(self):
        self.log.append("close")
        if self.close_fails:
            raise self.close_fails

    # As a file's: the block closes it.
    def __enter__(self):
        return self

    def __exit__(self, *error):
        self.close()


@pytest.mark.parametrize("parse_fails, close_fails, expected", [
    (False, False, None),
    (True, False, "parse"),
    (False, True, "close"),
    (True, True, "close"),  # as a with block: the close error, raised while the parse error was handled
])
def test_file_is_closed_once_whether_parsing_fails_or_not(settings_file, monkeypatch, parse_fails, close_fails,
                                                          expected):
    log = []
    errors = {"parse": ValueError("bad text"), "close": OSError("disk gone")}
    path = settings_file("{}")

    def load(file):
        log.append("load")
        if parse_fails:
            raise errors["parse"]
        return {}

    monkeypatch.setattr(builtins, "open", lambda *args: log.append(("open", args)) or FakeFile(
        log, errors["close"] if close_fails else None))
    monkeypatch.setattr(Tarvel, "json", types.SimpleNamespace(load=load))

    if expected is None:
        assert Tarvel.read_data_from_file(path) == {}
    else:
        with pytest.raises(Exception) as raised:
            Tarvel.read_data_from_file(path)
        assert raised.value is errors[expected]
        assert raised.value.__context__ is (errors["parse"] if parse_fails and close_fails else None)
        assert traceback_names(raised.value).count("Tarvel.read_data_from_file") == 1
    assert log == [("open", (path,)), "load", "close"]


# ---- process_data ----------------------------------------------------------------

@pytest.mark.parametrize("data, triple", [
    ({"pause": "5", "mins": 10, "options_Tarvel": "FTW"}, ("5", 10, "FTW")),
    ({"pause": 0, "pause_Tarvel": 4, "mins_Tarvel": 9}, (0, None, None)),
    ({"options_Tarvel": "SDFLD", "mins": "x"}, (None, "x", "SDFLD")),
    ({}, (None, None, None)),
])
def test_process_data_gives_the_three_raw_values_none_when_missing(data, triple):
    assert Tarvel.process_data(data) == triple
    assert type(Tarvel.process_data(data)) is tuple


def test_process_data_asks_the_objects_own_get_in_order():
    asked = []

    class Settings:
        def get(self, key):
            asked.append(key)
            return key.upper()

    assert Tarvel.process_data(Settings()) == ("PAUSE", "MINS", "OPTIONS_TARVEL")
    assert asked == ["pause", "mins", "options_Tarvel"]


@pytest.mark.parametrize("data", [[1, 2], 7, "FTW", None])
def test_process_data_of_a_value_without_get_fails_with_attribute_error(data):
    with pytest.raises(AttributeError, match=r"object has no attribute 'get'$") as raised:
        Tarvel.process_data(data)
    assert traceback_names(raised.value).count("Tarvel.process_data") == 1
