"""with open(...) blocks run through the context protocol of whatever a
replaced open returns, against the plain renderings run as modules of
their own: __enter__ and __exit__ found on the type, the body on what
__enter__ returned, __exit__'s answer deciding whether an error is
swallowed."""

import builtins
import io

import pytest

import Tarvel
from test_shadowed_builtins import plain  # noqa: F401 - the fixture

REAL_OPEN = builtins.open


class Logged:
    """A file's context protocol, logged; `enter_gives` replaces what
    __enter__ returns, `exit_answers` what __exit__ answers."""

    def __init__(self, log, file, enter_gives=None, exit_answers=None, exit_raises=None):
        self._log, self._file = log, file
        self._enter_gives, self._exit_answers, self._exit_raises = enter_gives, exit_answers, exit_raises
        # Found on the instance only: a with block must not use them.
        self.__dict__["__enter__"] = self.__dict__["__exit__"] = lambda *args: self._log.append("instance's own")

    def __enter__(self):
        self._log.append("enter")
        self._file.__enter__()
        return self._file if self._enter_gives is None else self._enter_gives

    def __exit__(self, kind, error, traceback):
        self._log.append(("exit", kind and kind.__name__, repr(error), traceback is not None or error is None))
        self._file.__exit__(kind, error, traceback)
        if self._exit_raises is not None:
            raise self._exit_raises
        return self._exit_answers


class EnterOnly:
    def __init__(self, log, file):
        self._file = file

    def __enter__(self):
        return self._file


class ExitOnly:
    def __init__(self, log, file):
        self._file = file

    def __exit__(self, *error):
        self._file.close()


class Unreadable:
    def read(self, *size):
        raise ValueError("unreadable")

    readlines = readline = read


# What the replaced open returns for a file opened to be read.
MANAGERS = {
    "logged": lambda log, file: Logged(log, file),
    "enter gives another": lambda log, file: Logged(log, file, enter_gives=io.StringIO('{"mins": 7}\nANCHOR\n')),
    "exit swallows": lambda log, file: Logged(log, file, enter_gives=Unreadable(), exit_answers=1),
    "exit declines": lambda log, file: Logged(log, file, enter_gives=Unreadable(), exit_answers=""),
    "exit raises": lambda log, file: Logged(log, file, enter_gives=Unreadable(), exit_raises=RuntimeError("exit")),
    "no __exit__": EnterOnly,
    "no __enter__": ExitOnly,
}


def replaced_open(make, log):
    def opener(path, mode="r", *args, **kwargs):
        file = REAL_OPEN(path, mode, *args, **kwargs)
        return make(log, file) if "r" in mode and "b" not in mode else file
    return opener


def described(call):
    try:
        value = call()
    except Exception as error:                    # noqa: BLE001 - compared
        return "raised", repr(error), repr(error.__context__)
    return "returned", repr(value)


@pytest.mark.parametrize("manager", MANAGERS)
def test_reading_the_settings_runs_the_block_as_the_plain_module_does(plain, tmp_path, monkeypatch, manager):  # noqa: F811
    settings = tmp_path / "form_data.txt"
    seen = []
    for module in (Tarvel, plain.functions):
        settings.write_text('{"pause": "1"}')
        log = []
        with pytest.MonkeyPatch.context() as mp:
            mp.setattr(module, "open", replaced_open(MANAGERS[manager], log), raising=False)
            seen.append((described(lambda module=module: module.read_data_from_file(str(settings))), log))
    assert seen[0] == seen[1]


@pytest.mark.parametrize("manager", MANAGERS)
def test_an_insertion_reads_the_page_as_the_plain_module_does(plain, installer, tmp_path, capsys, manager):  # noqa: F811
    page = tmp_path / "page.html"
    seen = []
    for module in (installer, plain.functions):
        printed = []
        page.write_text("head\nANCHOR\ntail\n")
        log = []
        with pytest.MonkeyPatch.context() as mp:
            mp.setattr(module, "open", replaced_open(MANAGERS[manager], log), raising=False)
            if module is installer:
                returned = installer.add_code_after_line(str(page), "CODE", "ANCHOR")
                printed = capsys.readouterr().out.splitlines()
            else:
                returned = module.add_code_after_line(str(page), "CODE", "ANCHOR", printed)
        seen.append((returned, printed, log, page.read_text()))
    assert seen[0] == seen[1]
