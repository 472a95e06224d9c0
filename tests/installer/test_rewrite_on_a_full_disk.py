"""A disk too full for a second copy of the page: the rewrite writes the
page in place, as the plain rewrite does, and patches it wherever the plain
rewrite patches it. Writing in place holds the page's old bytes and, when
the write fails, puts them back byte for byte before it reports the error:
the page is never left cut short."""

import builtins
import errno
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest
from wrapped_files import FailingWrites
from module_texts import installer_error

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "hardening"))

import reference  # noqa: E402

REAL_OPEN = builtins.open
GIVEN = "page.txt"
T = "\nT\n"
NO_SPACE = installer_error(f"[Errno {errno.ENOSPC}] {os.strerror(errno.ENOSPC)}")

# ---- real small file systems ---------------------------------------------------------

PAGE_OF_40_KB = "A\n" + ("x" * 99 + "\n") * 400          # ten 4 KiB blocks of a 16-block tmpfs
# Ten blocks exactly, with a CRLF that reading turns into "\n": its patched
# text needs an eleventh block, which a full disk does not have.
PAGE_OF_TEN_FULL_BLOCKS = "A\r\n" + "x" * (40960 - 4) + "\n"

SMALL_DISKS = {
    # what the tmpfs holds, and whether the page ends patched
    "a page that fits once but not twice": (dict(size="64k", nr_inodes=16, page=PAGE_OF_40_KB, fill="nothing"), True),
    "no inode left for a copy": (dict(size="64k", nr_inodes=8, page="A\nb\n", fill="inodes"), True),
    "no block left for its patched text": (dict(size="64k", nr_inodes=16, page=PAGE_OF_TEN_FULL_BLOCKS,
                                                 fill="blocks"), False),
}


def on_small_disks(tmp_path, setup):
    """The module's and the plain rendering's outcome, each on its own small
    tmpfs, in a child run in a private mount namespace."""
    if os.name != "posix" or os.geteuid() != 0:
        pytest.skip("mounting a tmpfs needs root on Linux")
    if shutil.which("unshare") is None or shutil.which("mount") is None:
        pytest.skip("mounting a tmpfs in a private namespace needs unshare and mount")
    (tmp_path / "unpack").mkdir()
    paths = [p for p in sys.path if p] + [str(HERE.parent / "hardening")]
    done = subprocess.run(["unshare", "-m", sys.executable, str(HERE / "small_file_system.py"), str(tmp_path),
                           json.dumps(setup)], capture_output=True, text=True, timeout=300,
                          env=dict(os.environ, PYTHONPATH=os.pathsep.join(paths)))
    if done.returncode == 97 or "unshare failed" in done.stderr:
        pytest.skip(f"cannot mount a tmpfs here: {done.stderr.strip()}")
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


@pytest.mark.parametrize("disk", list(SMALL_DISKS))
def test_a_nearly_full_disk_gets_the_patch_the_plain_rewrite_makes(tmp_path, disk):
    setup, patched = SMALL_DISKS[disk]
    found = on_small_disks(tmp_path, setup)
    module, plain = found["module"], found["plain"]

    assert module["names"] == [GIVEN], "no temporary copy is left"
    assert module["printed"] == plain["printed"]
    if patched:
        assert module["printed"] == []
        assert module["page"] == plain["page"] != setup["page"]
    else:
        # The plain rewrite leaves the page cut short; the module puts its
        # old bytes back, its CRLF included.
        assert module["printed"] == [NO_SPACE]
        assert module["page"] == setup["page"]
        assert len(plain["page"]) < len(setup["page"].replace("\r\n", "\n")) + len(T) - 1


# ---- writing in place that fails, faked -----------------------------------------------

CRLF_PAGE = b"head\r\nA here\r\none\r\ntwo\r\n"


def open_failing(write_error=None, restore_error=None, read_error=None):
    """An open under which the page's text write fails part-way, and the
    putting back (mode 'wb') or the reading of its bytes (mode 'rb') fails
    outright; every call of the page's is logged with its mode."""
    log = []

    def opener(file, mode="r", *args, **kwargs):
        page = os.path.basename(os.fspath(file)) == GIVEN
        if page:
            log.append(mode)
        if page and mode == "rb" and read_error is not None:
            raise read_error
        if page and mode == "wb" and restore_error is not None:
            raise restore_error
        handle = REAL_OPEN(file, mode, *args, **kwargs)
        if page and mode == "w" and write_error is not None:
            return FailingWrites(handle, write_error, fails_from=2)
        return handle
    return opener, log


def second_name(path, monkeypatch, installer):
    try:
        os.link(path, path.with_name("other.txt"))
    except OSError as error:
        pytest.skip(f"this file system has no hard links: {error}")


def no_room_for_a_copy(path, monkeypatch, installer):
    import tempfile

    def full_mkstemp(suffix=None, prefix=None, dir=None, text=False):
        raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC), os.path.join(dir, "tmp_copy"))
    monkeypatch.setattr(tempfile, "mkstemp", full_mkstemp)


class RefusedSwap:
    def __getattr__(self, name):
        return getattr(os, name)

    def replace(self, source, target):
        raise PermissionError(errno.EACCES, "Access is denied", target)


def refused_swap(path, monkeypatch, installer):
    monkeypatch.setattr(installer, "os", RefusedSwap(), raising=False)


WAYS_IN_PLACE = {"a page with a second name": second_name, "no room for a copy": no_room_for_a_copy,
                 "a refused swap": refused_swap}


@pytest.mark.parametrize("way", list(WAYS_IN_PLACE))
def test_a_failed_write_in_place_puts_the_old_bytes_back_and_reports_its_error(
        installer, tmp_path, capsys, monkeypatch, way):
    path = tmp_path / GIVEN
    path.write_bytes(CRLF_PAGE)
    monkeypatch.chdir(tmp_path)
    WAYS_IN_PLACE[way](path, monkeypatch, installer)
    full = OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
    opener, log = open_failing(write_error=full)
    monkeypatch.setattr(builtins, "open", opener)

    installer.add_code_after_line(GIVEN, T, "A")

    printed = capsys.readouterr().out
    monkeypatch.undo()
    assert printed == installer_error(full) + "\n"
    assert path.read_bytes() == CRLF_PAGE, "the old bytes, CRLF and all"
    assert log[-3:] == ["rb", "w", "wb"]
    assert sorted(os.listdir(tmp_path)) == sorted([GIVEN] + (["other.txt"] if way == "a page with a second name" else []))
    # The plain rewrite leaves the page cut short under the same open.
    path.write_bytes(CRLF_PAGE)
    plain_printed = []
    monkeypatch.setattr(builtins, "open", open_failing(write_error=full)[0])
    reference.add_code_after_line(str(path), T, "A", plain_printed)
    monkeypatch.undo()
    assert plain_printed == [printed.rstrip("\n")]
    assert path.read_bytes() == b"head" + os.linesep.encode()


def test_when_the_old_bytes_cannot_be_put_back_that_error_is_reported_after_the_write_s(
        installer, tmp_path, capsys, monkeypatch):
    path = tmp_path / GIVEN
    path.write_bytes(CRLF_PAGE)
    monkeypatch.chdir(tmp_path)
    second_name(path, monkeypatch, installer)
    full = OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
    broken = OSError(errno.EIO, os.strerror(errno.EIO), GIVEN)
    opener, log = open_failing(write_error=full, restore_error=broken)
    monkeypatch.setattr(builtins, "open", opener)

    installer.add_code_after_line(GIVEN, T, "A")

    assert capsys.readouterr().out == installer_error(broken) + "\n"
    assert broken.__context__ is full, "raised while the write's error was handled"
    assert log == ["r", "ab", "rb", "w", "wb"]


@pytest.mark.parametrize("way", ["a page with a second name", "no room for a copy"])
def test_a_page_whose_bytes_cannot_be_read_is_not_written(installer, tmp_path, capsys, monkeypatch, way):
    path = tmp_path / GIVEN
    path.write_bytes(CRLF_PAGE)
    monkeypatch.chdir(tmp_path)
    WAYS_IN_PLACE[way](path, monkeypatch, installer)
    unreadable = OSError(errno.EIO, os.strerror(errno.EIO), GIVEN)
    opener, log = open_failing(read_error=unreadable)
    monkeypatch.setattr(builtins, "open", opener)

    installer.add_code_after_line(GIVEN, T, "A")

    assert capsys.readouterr().out == installer_error(unreadable) + "\n"
    if way == "no room for a copy":
        assert unreadable.__context__.errno == errno.ENOSPC, "raised while the copy's error was handled"
    else:
        assert unreadable.__context__ is None
    assert log == ["r", "ab", "rb"]
    monkeypatch.undo()
    assert path.read_bytes() == CRLF_PAGE


def test_an_in_place_write_that_raises_the_copy_s_own_error_is_not_its_own_context(
        installer, tmp_path, capsys, monkeypatch):
    path = tmp_path / GIVEN
    path.write_bytes(CRLF_PAGE)
    monkeypatch.chdir(tmp_path)
    full = OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
    import tempfile

    def full_mkstemp(suffix=None, prefix=None, dir=None, text=False):
        raise full
    monkeypatch.setattr(tempfile, "mkstemp", full_mkstemp)
    monkeypatch.setattr(builtins, "open", open_failing(write_error=full)[0])

    installer.add_code_after_line(GIVEN, T, "A")

    assert capsys.readouterr().out == installer_error(full) + "\n"
    assert full.__context__ is None
    monkeypatch.undo()
    assert path.read_bytes() == CRLF_PAGE
