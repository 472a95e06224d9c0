"""The installer under faults: a file it cannot read, decode or write, and a
failure at every call of its read-edit-rewrite in turn. Each time the
function returns None after one printed line with the error's own text,
the file keeps its original bytes, no temporary copy is left beside it, and
nothing holds on to the arguments."""

import builtins
import errno
import os
import tempfile

import pytest

from figures import record_figure
from module_functions import INSTALLER_FUNCTIONS
from module_texts import INSTALLER_ERROR_START, installer_error
from platform_text import undecodable_byte
from recording_host import Recorder
from refcounts import changed_counts, counts
from scripted_run import RecordingProxy, fresh_text

OPERATIONS = INSTALLER_FUNCTIONS
REAL_OPEN = builtins.open
ORIGINAL = b"head\nANCHOR here\none\ntwo\nthree\ntail\n"


def arguments(path):
    return dict(file_path=fresh_text(str(path)), code_to_add=fresh_text("\nT", "\n"),
                target_line=fresh_text("ANC", "HOR"))


def leftovers(directory, expected):
    return sorted(set(os.listdir(directory)) - set(expected))


def refuse(kind):
    """An `open` that refuses reading ("unreadable") or writing ("unwritable")
    with the operating system's own error, as a file without the permission
    would (root, who runs CI, is never refused by permission bits)."""
    def open_file(file, mode="r", *args, **kwargs):
        reading = mode == "r"
        if (kind == "unreadable") == reading:
            raise PermissionError(13, "Permission denied", str(file))
        return REAL_OPEN(file, mode, *args, **kwargs)
    return open_file


@pytest.mark.parametrize("operation", OPERATIONS)
@pytest.mark.parametrize("condition", ["missing", "a directory", "undecodable", "unreadable", "unwritable"])
def test_a_file_that_cannot_be_read_or_written_keeps_its_bytes(installer, tmp_path, capsys, monkeypatch,
                                                                 condition, operation):
    path = tmp_path / "page.txt"
    if condition == "a directory":
        path.mkdir()
        (path / "inside.txt").write_bytes(ORIGINAL)
    elif condition == "undecodable":
        path.write_bytes(undecodable_byte() + b" ANCHOR\n" + ORIGINAL)
    elif condition != "missing":
        path.write_bytes(ORIGINAL)
    before_bytes = path.read_bytes() if path.is_file() else None
    if condition in ("unreadable", "unwritable"):
        monkeypatch.setattr(builtins, "open", refuse(condition))
    given = arguments(path)
    before = counts(given)

    assert getattr(installer, operation)(**given) is None

    printed = capsys.readouterr().out
    assert printed.startswith(INSTALLER_ERROR_START) and printed.count("\n") == 1, printed
    if condition == "missing":
        assert not path.exists()
    elif condition == "a directory":
        assert os.listdir(path) == ["inside.txt"] and (path / "inside.txt").read_bytes() == ORIGINAL
    else:
        assert path.read_bytes() == before_bytes
    assert leftovers(tmp_path, ["page.txt"]) == []
    assert changed_counts(given, before) == {}


def recorded_io(monkeypatch, installer, recorder, made=None):
    """os, open, the files and tempfile.mkstemp of the installer, recorded;
    what mkstemp returned goes to `made`."""
    monkeypatch.setattr(installer, "os", RecordingProxy(recorder, "os", os))

    def recording_open(*args, **kwargs):
        recorder.record("open", (), {})
        return RecordingProxy(recorder, "file", REAL_OPEN(*args, **kwargs))

    monkeypatch.setattr(builtins, "open", recording_open)
    real_mkstemp = tempfile.mkstemp

    def recording_mkstemp(*args, **kwargs):
        recorder.record("tempfile.mkstemp", (), {})
        result = real_mkstemp(*args, **kwargs)
        if made is not None:
            made.append(result)
        return result

    monkeypatch.setattr(tempfile, "mkstemp", recording_mkstemp)


@pytest.mark.parametrize("operation", OPERATIONS)
def test_a_failure_at_any_step_of_the_rewrite_keeps_the_file_whole(installer, tmp_path, capsys, operation):
    path = tmp_path / "page.txt"
    path.write_bytes(ORIGINAL)
    clean = Recorder()
    with pytest.MonkeyPatch.context() as mp:
        recorded_io(mp, installer, clean)
        getattr(installer, operation)(**arguments(path))
    edited = path.read_bytes()
    assert edited != ORIGINAL and capsys.readouterr().out == ""
    steps = clean.names()
    assert {"open", "file.readlines", "tempfile.mkstemp", "file.write", "os.fsync", "os.replace"} <= set(steps)

    for k, step in enumerate(steps):
        path.write_bytes(ORIGINAL)
        recorder = Recorder().fail_at(k, OSError(5, f"Input/output error at {step}"))
        given = arguments(path)
        before = counts(given)
        made = []
        with pytest.MonkeyPatch.context() as mp:
            recorded_io(mp, installer, recorder, made)
            assert getattr(installer, operation)(**given) is None
        assert capsys.readouterr().out == installer_error(recorder.failure) + "\n", step
        assert path.read_bytes() == ORIGINAL, f"fault at {step} (call {k})"
        assert leftovers(tmp_path, ["page.txt"]) == [], f"fault at {step} (call {k})"
        after_fault = recorder.names()[k + 1:]
        # After the fault only clean-up: the with block's exit, the copy's
        # descriptor closed when its own close failed (Windows cannot remove
        # an open file), the copy's removal.
        cleanup = {"file.__exit__", "file.close", "os.remove"} | ({"os.close"} if step == "os.close" else set())
        assert set(after_fault) <= cleanup, (step, after_fault)
        recorder.calls.clear()
        # Its frames hold our fakes' arguments, and a fake file that failed in
        # its __enter__ (which a with block then never exits).
        recorder.failure.__traceback__ = None
        if made:
            with pytest.raises(OSError):
                os.fstat(made[0][0])  # the copy's descriptor is closed
        assert changed_counts(given, before) == {}, step
    record_figure("installer fault points", len(steps), operation)


class SwapAcrossDevices:
    """The installer's os, whose swap finds the file on another device."""

    def __getattr__(self, name):
        return getattr(os, name)

    def replace(self, source, target):
        raise OSError(errno.EXDEV, os.strerror(errno.EXDEV), source, target)


def refuse_the_copy(refusal, monkeypatch, installer, path):
    """Makes the copy give way to writing in place; answers the names that
    the directory then holds."""
    if refusal == "a second name":
        try:
            os.link(path, path.with_name("other.txt"))
        except OSError as error:
            pytest.skip(f"this file system has no hard links: {error}")
        return ["page.txt", "other.txt"]
    if refusal == "a directory that may not be written":
        def refused_mkstemp(suffix=None, prefix=None, dir=None, text=False):
            raise PermissionError(errno.EACCES, "Permission denied", os.path.join(dir, "tmp_refused"))
        monkeypatch.setattr(tempfile, "mkstemp", refused_mkstemp)
    else:
        monkeypatch.setattr(installer, "os", SwapAcrossDevices(), raising=False)
    return ["page.txt"]


@pytest.mark.parametrize("refusal", ["a directory that may not be written", "a swap across devices", "a second name"])
@pytest.mark.parametrize("writing", ["succeeds", "fails"])
def test_writing_in_place_after_a_refusal_reports_its_own_error_and_holds_on_to_nothing(
        installer, tmp_path, capsys, monkeypatch, refusal, writing):
    path = tmp_path / "page.txt"
    path.write_bytes(ORIGINAL)
    names = refuse_the_copy(refusal, monkeypatch, installer, path)
    if writing == "fails":
        def open_page_unwritable(file, mode="r", *args, **kwargs):
            if mode == "w" and os.path.basename(file) == "page.txt":
                raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
            return REAL_OPEN(file, mode, *args, **kwargs)
        monkeypatch.setattr(builtins, "open", open_page_unwritable)
    given = arguments(path)
    before = counts(given)

    assert installer.add_code_after_three_lines(**given) is None

    printed = capsys.readouterr().out
    monkeypatch.undo()
    if writing == "fails":
        assert printed == installer_error(f"[Errno {errno.ENOSPC}] {os.strerror(errno.ENOSPC)}") + "\n"
        assert path.read_bytes() == ORIGINAL
    else:
        assert printed == "" and "\nT\n" in path.read_text()
        assert all((tmp_path / name).read_bytes() == path.read_bytes() for name in names)
    assert leftovers(tmp_path, names) == []
    assert changed_counts(given, before) == {}
