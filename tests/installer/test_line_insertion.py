"""The three anchored insertions on small files: layouts, first match only,
the two printed messages, text mode, and a rewrite that never leaves the
file cut short."""

import builtins
import os
import stat
import sys
import traceback
from pathlib import Path
from types import SimpleNamespace

import pytest
from wrapped_files import FailingWrites

from module_texts import installer_error, target_not_found
from platform_text import undecodable_byte
from replaced_builtins import RAISING_PRINTS, context_chain

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "hardening"))

import reference  # noqa: E402

REAL_OPEN = builtins.open
NL = os.linesep.encode()
T = "\nT\n"  # the inserted text, shaped like the installer's texts
ALL = ["add_code_after_line", "add_code_after_two_lines", "add_code_after_three_lines"]
UNCHANGED = object()
MISSING = None  # no file at all


def written(text):
    """The bytes that writing `text` in text mode gives on this platform."""
    return text.replace("\n", os.linesep).encode()


def error_from_reading(path):
    """The message for a file that cannot be read: the interpreter's own text."""
    try:
        with open(path) as file:
            file.readlines()
    except Exception as error:
        return installer_error(error)
    pytest.skip(f"{path} reads fine with this platform's default encoding")


CASES = [
    # operation, file before, anchor, file after, printed line
    ("add_code_after_line", b"a\nA!\nb\n", "A", written("a\nA!\nT\nb\n"), None),
    ("add_code_after_two_lines", b"a\nA\nb\nc\n", "A", written("a\nA\nb\n\nT\nb\nc\n"), None),
    ("add_code_after_three_lines", b"A\nb\nc\nd\ne\n", "A", written("A\nb\nc\nd\n\nT\nb\nc\nd\ne\n"), None),
    # the anchor is a substring of the line, blanks included
    ("add_code_after_line", b"  x A y  \nb\n", "A y  ", written("  x A y  \nT\nb\n"), None),
    ("add_code_after_line", b"A\nb\n", "A ", UNCHANGED, target_not_found("A ")),
    # only the first match gets the text
    ("add_code_after_line", b"A1\nA2\nA3\n", "A", written("A1\nT\nA2\nA3\n"), None),
    ("add_code_after_two_lines", b"A1\nA2\nA3\n", "A", written("A1\nA2\n\nT\nA2\nA3\n"), None),
    ("add_code_after_three_lines", b"A1\nA2\nA3\nA4\n", "A", written("A1\nA2\nA3\nA4\n\nT\nA2\nA3\nA4\n"), None),
    # an empty anchor is in every line: the text goes after the first one
    ("add_code_after_line", b"a\nb\n", "", written("a\nT\nb\n"), None),
    ("add_code_after_two_lines", b"a\nb\n", "", written("a\nb\n\nT\nb\n"), None),
    # anchor in the last line, without a line break
    ("add_code_after_line", b"a\nA", "A", written("a\nA\nT\n"), None),
    ("add_code_after_two_lines", b"a\nA", "A", written("a\nA\nT\n"), None),
    ("add_code_after_two_lines", b"a\nA\n", "A", written("a\nA\n\nT\n"), None),
    # fewer than three lines after the anchor: nothing is copied
    ("add_code_after_three_lines", b"A\nb\nc\n", "A", written("A\n\nT\nb\nc\n"), None),
    ("add_code_after_three_lines", b"A\nb\nc\nd", "A", written("A\nb\nc\nd\nT\nb\nc\nd"), None),
    # "\r\n" and "\r" are read as "\n" and written as the platform's separator
    ("add_code_after_line", b"a\r\nA\r\nb\r\n", "A", written("a\nA\nT\nb\n"), None),
    ("add_code_after_two_lines", b"a\rA\rb\r", "A", written("a\nA\nb\n\nT\nb\n"), None),
    # an anchor that spans a line break is never inside one line
    ("add_code_after_line", b"a\nb\n", "a\nb", UNCHANGED, target_not_found("a\nb")),
    *[(operation, b"a\nb\n", "zz", UNCHANGED, target_not_found("zz")) for operation in ALL],
    *[(operation, b"", "", UNCHANGED, target_not_found("")) for operation in ALL],
    *[(operation, undecodable_byte() + b" A\n", "A", UNCHANGED, error_from_reading) for operation in ALL],
    *[(operation, MISSING, "A", MISSING, error_from_reading) for operation in ALL],
]


@pytest.mark.parametrize("operation, before, anchor, after, printed", CASES)
def test_insertion_layouts_and_messages(installer, tmp_path, capsys, operation, before, anchor, after, printed):
    path = tmp_path / "page.txt"
    if before is not MISSING:
        path.write_bytes(before)
    if callable(printed):
        printed = printed(path)

    assert getattr(installer, operation)(str(path), T, anchor) is None

    assert capsys.readouterr().out == ("" if printed is None else printed + "\n")
    if after is MISSING:
        assert not path.exists(), "a missing file must not be created"
    else:
        assert path.read_bytes() == (before if after is UNCHANGED else after)
    assert sorted(os.listdir(tmp_path)) == ([] if after is MISSING else ["page.txt"]), "no temporary file left"


def test_arguments_are_taken_by_position_or_keyword(installer, tmp_path):
    path = tmp_path / "page.txt"
    path.write_text("A\nb\nc\nd\n")
    installer.add_code_after_line(str(path), target_line="A", code_to_add="\n1\n")
    installer.add_code_after_two_lines(target_line="1", file_path=path, code_to_add="\n2\n")
    assert path.read_text() == "A\n1\nb\n\n2\nb\nc\nd\n"


def test_a_wrong_call_raises_instead_of_printing(installer, capsys):
    with pytest.raises(TypeError) as caught:
        installer.add_code_after_three_lines("page.txt", T)
    assert str(caught.value) == "add_code_after_three_lines() takes exactly 3 positional arguments (2 given)"
    assert capsys.readouterr().out == ""


def test_calling_twice_inserts_twice(installer, tmp_path):
    path = tmp_path / "page.txt"
    path.write_text("A\nb\n")
    installer.add_code_after_line(str(path), T, "A")
    installer.add_code_after_line(str(path), T, "A")
    assert path.read_text() == "A\nT\nT\nb\n"


@pytest.mark.parametrize("failure", [TypeError("code_to_add must be str"), ValueError("bad"), MemoryError()])
def test_ordinary_exceptions_are_printed_with_their_text(installer, tmp_path, capsys, monkeypatch, failure):
    def failing_open(*args, **kwargs):
        raise failure
    monkeypatch.setattr(builtins, "open", failing_open)
    assert installer.add_code_after_line(str(tmp_path / "page.txt"), T, "A") is None
    assert capsys.readouterr().out == installer_error(failure) + "\n"


def test_a_text_that_is_not_str_fails_before_the_file_is_touched(installer, tmp_path, capsys):
    path = tmp_path / "page.txt"
    path.write_text("A\nb\n")
    installer.add_code_after_line(str(path), 42, "A")
    assert capsys.readouterr().out == installer_error("write() argument must be str, not int") + "\n"
    assert path.read_text() == "A\nb\n"
    assert os.listdir(tmp_path) == ["page.txt"]


@pytest.mark.parametrize("interruption", [KeyboardInterrupt, SystemExit])
def test_interrupts_and_exit_requests_pass_through(installer, tmp_path, capsys, monkeypatch, interruption):
    path = tmp_path / "page.txt"
    path.write_text("A\nb\n")
    def interrupted_open(*args, **kwargs):
        raise interruption()
    monkeypatch.setattr(builtins, "open", interrupted_open)
    with pytest.raises(interruption) as caught:
        installer.add_code_after_two_lines(str(path), T, "A")
    entries = [frame.name for frame in traceback.extract_tb(caught.value.__traceback__)]
    assert entries.count("Add_strategy_Tarvel.add_code_after_two_lines") == 1, entries
    assert capsys.readouterr().out == ""
    assert path.read_text() == "A\nb\n"


# ---- an error raised while reporting ----------------------------------------------------
# The plain rendering reports through `printed.append`: the same raising
# print stands in for it there.


@pytest.mark.parametrize("print_kind", RAISING_PRINTS)
@pytest.mark.parametrize("situation", ["a missing file", "no anchor"])
@pytest.mark.parametrize("operation", ALL)
def test_an_error_raised_while_reporting_keeps_the_reported_one_as_its_context(
        installer, tmp_path, operation, situation, print_kind):
    path = tmp_path / "page.txt"
    if situation == "no anchor":
        path.write_text("a\nb\n")
    raising_print = RAISING_PRINTS[print_kind]
    with pytest.raises(Exception) as expected:
        getattr(reference, operation)(str(path), T, "A", SimpleNamespace(append=raising_print))
    with pytest.MonkeyPatch.context() as mp:
        mp.setattr(builtins, "print", raising_print)
        with pytest.raises(Exception) as caught:
            getattr(installer, operation)(str(path), T, "A")
    assert context_chain(caught.value) == context_chain(expected.value)


def called_in_an_except_block(call):
    try:
        raise LookupError("the caller's own")
    except LookupError:
        call()
        return repr(sys.exc_info()[1])


def called_in_a_generator_resumed_outside_the_block(call):
    def steps():
        call()
        yield repr(sys.exc_info()[1])
        yield repr(sys.exc_info()[1])
    generator = steps()
    try:
        raise LookupError("the caller's own")
    except LookupError:
        inside = next(generator)
    return inside, next(generator)


@pytest.mark.parametrize("caller", [called_in_an_except_block, called_in_a_generator_resumed_outside_the_block])
def test_after_a_report_the_caller_handles_what_it_handled_before(installer, tmp_path, capsys, caller):
    missing = str(tmp_path / "page.txt")
    printed = []
    expected = caller(lambda: reference.add_code_after_line(missing, T, "A", printed))
    assert caller(lambda: installer.add_code_after_line(missing, T, "A")) == expected
    assert capsys.readouterr().out.splitlines() == printed


# ---- the rewrite ---------------------------------------------------------------

def test_a_failure_while_writing_leaves_the_file_whole(installer, tmp_path, capsys, monkeypatch):
    path = tmp_path / "page.txt"
    path.write_text("a\nA\nb\nc\n")
    opened = []
    def open_then_fail(file, mode="r", *args, **kwargs):
        handle = REAL_OPEN(file, mode, *args, **kwargs)
        if "w" in mode:
            opened.append(FailingWrites(handle, OSError(28, "No space left on device"), fails_from=2))
            return opened[-1]
        return handle
    monkeypatch.setattr(builtins, "open", open_then_fail)

    installer.add_code_after_two_lines(str(path), T, "A")

    assert opened and opened[0].writes == 2, "the rewrite must have started writing"
    assert capsys.readouterr().out == installer_error("[Errno 28] No space left on device") + "\n"
    assert path.read_text() == "a\nA\nb\nc\n"
    assert os.listdir(tmp_path) == ["page.txt"], "the half-written copy must be removed"


def test_a_file_that_may_not_be_written_is_refused_before_anything_is_written(
        installer, tmp_path, capsys, monkeypatch):
    path = tmp_path / "page.txt"
    path.write_text("A\nb\n")
    modes = []
    def open_read_only(file, mode="r", *args, **kwargs):
        modes.append(mode)
        if mode != "r":
            raise PermissionError(13, "Permission denied", str(file))
        return REAL_OPEN(file, mode, *args, **kwargs)
    monkeypatch.setattr(builtins, "open", open_read_only)

    installer.add_code_after_line(str(path), T, "A")

    assert capsys.readouterr().out == installer_error(f"[Errno 13] Permission denied: {str(path)!r}") + "\n"
    assert modes == ["r", "ab"]
    assert path.read_text() == "A\nb\n"
    assert os.listdir(tmp_path) == ["page.txt"]


@pytest.mark.skipif(os.name != "posix", reason="permission bits are POSIX; Windows has the read-only attribute")
@pytest.mark.parametrize("mode", [0o640, 0o755, 0o444])
def test_the_rewrite_keeps_the_permission_bits(installer, tmp_path, mode):
    path = tmp_path / "page.txt"
    path.write_text("A\nb\n")
    path.chmod(mode)
    installer.add_code_after_line(str(path), T, "A")
    if os.geteuid() != 0 and not mode & stat.S_IWUSR:
        assert path.read_text() == "A\nb\n"  # refused, as writing in place would be
    else:
        assert path.read_text() == "A\nT\nb\n"
    assert stat.S_IMODE(path.stat().st_mode) == mode


@pytest.mark.skipif(os.name != "nt", reason="the read-only attribute is Windows'; POSIX has permission bits")
@pytest.mark.parametrize("read_only", [False, True])
def test_the_rewrite_keeps_the_read_only_attribute(installer, tmp_path, capsys, read_only):
    path = tmp_path / "page.txt"
    path.write_text("A\nb\n")
    if read_only:
        path.chmod(stat.S_IREAD)  # sets FILE_ATTRIBUTE_READONLY
    try:
        # Windows refuses to open a read-only file for writing; Wine run by
        # root lets it be written, as Linux does for root.
        try:
            open(path, "r+").close()
            refused = False
        except PermissionError:
            refused = True
        installer.add_code_after_line(str(path), T, "A")
        if refused:  # as writing in place would be
            assert capsys.readouterr().out.startswith(installer_error("[Errno 13] Permission denied"))
            assert path.read_text() == "A\nb\n"
        else:
            assert capsys.readouterr().out == "" and path.read_text() == "A\nT\nb\n"
        assert bool(path.stat().st_mode & stat.S_IWRITE) is not read_only
        assert os.listdir(tmp_path) == ["page.txt"]
    finally:
        path.chmod(stat.S_IREAD | stat.S_IWRITE)


class RefusedSwap:
    """The installer's os, with the swap refused as Windows refuses it over a
    page that another program holds open without delete sharing."""

    def __init__(self):
        self.refused = []

    def __getattr__(self, name):
        return getattr(os, name)

    def replace(self, source, target):
        self.refused.append(target)
        raise PermissionError(13, "Access is denied", str(target))


def test_a_refused_swap_rewrites_the_file_in_place(installer, tmp_path, capsys, monkeypatch):
    path = tmp_path / "page.txt"
    path.write_text("A\nb\n")
    swap = RefusedSwap()
    monkeypatch.setattr(installer, "os", swap, raising=False)
    installer.add_code_after_line(str(path), T, "A")
    assert swap.refused and capsys.readouterr().out == ""
    assert path.read_text() == "A\nT\nb\n"
    assert os.listdir(tmp_path) == ["page.txt"], "the temporary copy must be removed"


def test_a_refused_swap_whose_rewrite_in_place_fails_reports_that_failure(installer, tmp_path, capsys, monkeypatch):
    path = tmp_path / "page.txt"
    path.write_text("A\nb\n")
    monkeypatch.setattr(installer, "os", RefusedSwap(), raising=False)
    def open_but_not_the_page_for_writing(file, mode="r", *args, **kwargs):
        if mode == "w" and os.path.samefile(file, path):
            raise OSError(28, "No space left on device")
        return REAL_OPEN(file, mode, *args, **kwargs)
    monkeypatch.setattr(builtins, "open", open_but_not_the_page_for_writing)
    installer.add_code_after_line(str(path), T, "A")
    assert capsys.readouterr().out == installer_error("[Errno 28] No space left on device") + "\n"
    assert path.read_text() == "A\nb\n"
    assert os.listdir(tmp_path) == ["page.txt"]


def test_a_page_held_open_by_another_program_is_still_installed(installer, tmp_path, capsys):
    # Python's open on Windows shares the file for reading and writing but
    # not for deletion, as the host's own viewer does: the swap is refused.
    path = tmp_path / "page.txt"
    path.write_text("A\nb\n")
    with open(path) as held:
        installer.add_code_after_line(str(path), T, "A")
        assert capsys.readouterr().out == ""
        assert held.read() in ("A\nb\n", "A\nT\nb\n")
    assert path.read_text() == "A\nT\nb\n"
    assert os.listdir(tmp_path) == ["page.txt"]


def test_a_linked_file_is_rewritten_and_the_link_kept(installer, tmp_path):
    real = tmp_path / "real" / "page.txt"
    real.parent.mkdir()
    real.write_text("A\nb\n")
    link = tmp_path / "page.txt"
    try:
        link.symlink_to(real)
    except OSError as error:  # Windows without the symbolic-link privilege
        pytest.skip(f"this platform cannot make a symbolic link here: {error}")
    if not link.is_symlink():  # Wine 8 makes a copy-like file, not a link
        pytest.skip("this platform made no symbolic link (os.symlink gave a plain file)")
    installer.add_code_after_line(str(link), T, "A")
    assert link.is_symlink()
    assert real.read_text() == "A\nT\nb\n"
    assert sorted(os.listdir(tmp_path)) == ["page.txt", "real"]
    assert os.listdir(real.parent) == ["page.txt"]


def test_reading_and_writing_go_through_the_interpreters_open(installer, tmp_path, monkeypatch):
    # A host on Windows gets its "\r\n" back because its open writes them.
    path = tmp_path / "page.txt"
    path.write_bytes(b"a\r\nA\r\nb\r\n")
    def windows_open(file, mode="r", *args, **kwargs):
        if "w" in mode:
            kwargs.setdefault("newline", "\r\n")
        return REAL_OPEN(file, mode, *args, **kwargs)
    monkeypatch.setattr(builtins, "open", windows_open)
    installer.add_code_after_line(str(path), T, "A")
    assert path.read_bytes() == b"a\r\nA\r\nT\r\nb\r\n"
