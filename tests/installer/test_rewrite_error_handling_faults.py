"""The rewrite's own error handling meeting further failures: telling
whether an error refuses the copy, naming the file in an error, closing
and removing the copy after a failure. Each time the error reported is the
one the plain-Python installer would report (a failure of the handling
itself, raised while the first error is handled, has that error as its
__context__), the file keeps its text, and a copy is left only where its
removal failed."""

import builtins
import errno
import os
import sys
import tempfile

import pytest

from module_texts import installer_error
from wrapped_files import CloseFailing

REAL_OPEN = builtins.open
BEFORE = "A\nb\n"
AFTER = "A\nT\nb\n"  # add_code_after_line(path, "\nT\n", "A"), read back in text mode
PAGE = "page.txt"


def os_error(code, filename=None):
    return OSError(code, os.strerror(code), *([filename] if filename else []))


class Noted:
    """An exception that notes its __context__ when the installer prints it."""

    contexts = []

    def __str__(self):
        Noted.contexts.append(self.__context__)
        return f"{type(self).__name__}: {super().__str__()}"


class SelfRaisingErrno(Noted, OSError):
    """Its errno raises the error itself, as `raise error` in its handler does."""

    @property
    def errno(self):
        raise self


class Probed(Noted, LookupError):
    pass


class ProbedErrno(OSError):
    @property
    def errno(self):
        raise Probed("errno cannot be read")


class ProbedFilename(OSError):
    @property
    def filename(self):
        raise Probed("filename cannot be read")


@pytest.fixture
def page(tmp_path, monkeypatch):
    path = tmp_path / PAGE
    path.write_text(BEFORE)
    monkeypatch.chdir(tmp_path)
    Noted.contexts.clear()
    return path


def mkstemp_raising(monkeypatch, error):
    def refused_mkstemp(suffix=None, prefix=None, dir=None, text=False):
        raise error
    monkeypatch.setattr(tempfile, "mkstemp", refused_mkstemp)


# ---- the tests of the error itself fail ----------------------------------------

def test_an_error_whose_test_fails_reports_that_failure_in_its_context(installer, page, capsys, monkeypatch):
    cases = [
        # mkstemp's error, what is printed, whether that has mkstemp's error as its context
        (ProbedErrno(errno.EIO, "I/O"), "Probed: errno cannot be read", True),
        (ProbedFilename(errno.EIO, "I/O", "tmp_copy"), "Probed: filename cannot be read", True),
        (SelfRaisingErrno(errno.EIO, "I/O"), f"SelfRaisingErrno: [Errno {errno.EIO}] I/O", False),
    ]
    for error, printed, in_its_context in cases:
        Noted.contexts.clear()
        mkstemp_raising(monkeypatch, error)

        assert installer.add_code_after_line(PAGE, "\nT\n", "A") is None

        assert capsys.readouterr().out == installer_error(printed) + "\n"
        assert Noted.contexts == [error if in_its_context else None], "no error is its own context"
        assert page.read_text() == BEFORE
        assert os.listdir(page.parent) == [PAGE]


# ---- closing and removing the copy fail --------------------------------------------

class InstallerOs:
    """The installer's os, with some functions failing after (or instead of)
    doing their work."""

    def __init__(self, **failing):
        self.failing = failing
        self.removals = []

    def __getattr__(self, name):
        return getattr(os, name)

    def close(self, descriptor):
        os.close(descriptor)  # the second close of the copy's descriptor fails here, as EBADF
        if "close" in self.failing:
            raise self.failing["close"]

    def fsync(self, descriptor):
        if "fsync" in self.failing:
            raise self.failing["fsync"]
        os.fsync(descriptor)

    def replace(self, source, target):
        if "replace" in self.failing:
            raise self.failing["replace"]
        os.replace(source, target)

    def remove(self, path):
        self.removals.append(path)
        if "remove" in self.failing:
            raise self.failing["remove"]
        os.remove(path)


def open_with_copy_close_failing(error):
    def opener(file, mode="r", *args, **kwargs):
        handle = REAL_OPEN(file, mode, *args, **kwargs)
        if mode == "w" and os.path.basename(file) != PAGE:
            return CloseFailing(handle, error)
        return handle
    return opener


CLEANUP_CASES = {
    # (the functions of os that fail and their errno codes, the copy's close
    # failing with, the error reported, whether the copy is left)
    # The copy's descriptor cannot be closed, then not again.
    "descriptor close": (dict(close=errno.EIO), None, errno.EIO, False),
    # The copy cannot be closed (its data reaches no disk), then not again.
    "copy close": ({}, errno.EIO, errno.EIO, False),
    # The copy cannot be synced, nor removed afterwards: it stays.
    "removal after a failure": (dict(fsync=errno.EIO, remove=errno.EACCES), None, errno.EIO, True),
    # The swap is refused and the file written in place; the copy cannot be removed.
    "removal after writing in place": (dict(replace=errno.EXDEV, remove=errno.EACCES), None, None, True),
}


@pytest.mark.parametrize("case", list(CLEANUP_CASES))
def test_a_failed_clean_up_of_the_copy_is_not_the_rewrite_s_error(installer, page, capsys, monkeypatch, case):
    failing_os, copy_close, reported, copy_left = CLEANUP_CASES[case]
    fake_os = InstallerOs(**{name: os_error(code) for name, code in failing_os.items()})
    monkeypatch.setattr(installer, "os", fake_os, raising=False)
    if copy_close is not None:
        monkeypatch.setattr(builtins, "open", open_with_copy_close_failing(os_error(copy_close)))

    assert installer.add_code_after_line(PAGE, "\nT\n", "A") is None

    printed = capsys.readouterr().out
    monkeypatch.undo()
    left = sorted(set(os.listdir(page.parent)) - {PAGE})
    if copy_left:
        # The removal was tried once, and its failure left the copy.
        assert [os.path.basename(path) for path in fake_os.removals] == left and len(left) == 1
        os.remove(page.parent / left[0])
    else:
        assert left == [], "no temporary copy is left"
    if reported is None:
        assert printed == "" and page.read_text() == AFTER
    else:
        assert printed == installer_error(os_error(reported)) + "\n"
        assert page.read_text() == BEFORE


# ---- the errno module and the extended attributes' test -------------------------------

def errno_module(edquot):
    """The errno module as a platform without EDQUOT has it ("missing") or
    with one that fails to be read ("unreadable")."""
    import types

    module = types.ModuleType("errno")
    for name in dir(errno):
        if name != "EDQUOT":
            setattr(module, name, getattr(errno, name))
    if edquot == "unreadable":
        def __getattr__(name):
            raise Probed(f"errno.{name} cannot be read")
        module.__getattr__ = __getattr__
    return module


@pytest.mark.parametrize("edquot, printed", [
    ("missing", f"[Errno {errno.EIO}] {os.strerror(errno.EIO)}"),   # left out: the error is reported as it is
    ("unreadable", "Probed: errno.EDQUOT cannot be read"),           # in the context of the error tested
])
def test_the_errno_codes_a_platform_lacks_are_left_out(installer, page, capsys, monkeypatch, edquot, printed):
    error = os_error(errno.EIO)
    mkstemp_raising(monkeypatch, error)
    monkeypatch.setitem(sys.modules, "errno", errno_module(edquot))

    installer.add_code_after_line(PAGE, "\nT\n", "A")

    assert capsys.readouterr().out == installer_error(printed) + "\n"
    assert Noted.contexts == ([error] if edquot == "unreadable" else [])
    monkeypatch.undo()
    assert page.read_text() == BEFORE and os.listdir(page.parent) == [PAGE]


@pytest.mark.skipif(not hasattr(os, "listxattr"), reason="extended attributes are kept on Linux")
def test_a_listing_error_whose_test_fails_reports_that_failure(installer, page, capsys, monkeypatch):
    error = ProbedErrno(errno.EIO, "I/O")

    class ListingFailing:
        def __getattr__(self, name):
            return getattr(os, name)

        def listxattr(self, path):
            raise error

    monkeypatch.setattr(installer, "os", ListingFailing(), raising=False)

    installer.add_code_after_line(PAGE, "\nT\n", "A")

    assert capsys.readouterr().out == installer_error("Probed: errno cannot be read") + "\n"
    assert Noted.contexts == [error]
    monkeypatch.undo()
    assert page.read_text() == BEFORE and os.listdir(page.parent) == [PAGE]
