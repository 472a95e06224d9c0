"""The rewrite through a temporary copy gives way to writing the file in
place wherever the copy cannot be made or kept like the page (no room, an
attribute it cannot hold), the swap is refused or the swap would change
what the file is, so that it never does less than writing in place; a copy
that fails otherwise (an I/O error, no memory) is reported and the file
kept. Every error names the file as the caller gave it."""

import builtins
import errno
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import textwrap

import pytest
from wrapped_files import FailingWrites, RemovedWhenClosed
from module_texts import installer_error

REAL_OPEN = builtins.open
T = "\nT\n"
BEFORE = "A\nb\n"
AFTER = "A\nT\nb\n"  # add_code_after_line's result, read back in text mode
GIVEN = "page.txt"  # the caller's path: relative to the working directory


def os_error(name, filename=None):
    """The operating system's error `name` (an errno name, read at run time:
    the numbers differ on Windows), as the interpreter raises it."""
    code = getattr(errno, name, None)
    if code is None:
        pytest.skip(f"this platform has no errno.{name}")
    return OSError(code, os.strerror(code), *([filename] if filename else []))


class SwapFailing:
    """The installer's os, with os.replace failing with `error`."""

    def __init__(self, error):
        self.error = error

    def __getattr__(self, name):
        return getattr(os, name)

    def replace(self, source, target):
        self.error.filename, self.error.filename2 = source, target
        raise self.error


class XattrFailing:
    """The installer's os, with os.<name> failing with `error`."""

    def __init__(self, name, error):
        self.name, self.error = name, error

    def __getattr__(self, name):
        if name != self.name:
            return getattr(os, name)

        def failing(*args):
            raise self.error
        return failing


class PageRemovedAtTheSwap:
    """The installer's os, under which another program removes the page as
    the swap looks os.replace up; os.replace stays the interpreter's own (on
    Windows the swap is then ReplaceFileW, which finds no page to replace)."""

    def __init__(self, page):
        self.page = page

    def __getattr__(self, name):
        if name == "replace" and os.path.exists(self.page):
            os.remove(self.page)
        return getattr(os, name)


def fail(step, error):
    """Makes `step` of the rewrite fail with `error` (made on the call)."""
    def arrange(monkeypatch, installer, path):
        if step == "mkstemp":
            def refused_mkstemp(suffix=None, prefix=None, dir=None, text=False):
                raise error(os.path.join(dir, "tmp_refused"))
            monkeypatch.setattr(tempfile, "mkstemp", refused_mkstemp)
        elif step == "replace":
            monkeypatch.setattr(installer, "os", SwapFailing(error(None)), raising=False)
        elif step in ("listxattr", "setxattr"):
            if not hasattr(os, "listxattr"):
                pytest.skip("extended attributes are kept on Linux")
            os.setxattr(path, "user.kept", b"1")  # one to copy
            monkeypatch.setattr(installer, "os", XattrFailing(step, error(str(path))), raising=False)
        elif step == "write the copy":
            def open_copy_failing(file, mode="r", *args, **kwargs):
                handle = REAL_OPEN(file, mode, *args, **kwargs)
                if mode == "w" and os.path.basename(file) != GIVEN:
                    return FailingWrites(handle, error(None))
                return handle
            monkeypatch.setattr(builtins, "open", open_copy_failing)
        elif step == "read":
            def open_then_removed(file, mode="r", *args, **kwargs):
                handle = REAL_OPEN(file, mode, *args, **kwargs)
                return RemovedWhenClosed(handle, file) if mode == "r" else handle
            monkeypatch.setattr(builtins, "open", open_then_removed)
        elif step == "page removed":
            monkeypatch.setattr(installer, "os", PageRemovedAtTheSwap(path), raising=False)
        elif step == "probe":
            def open_read_only(file, mode="r", *args, **kwargs):
                if mode != "r":
                    raise PermissionError(errno.EACCES, "Permission denied", file)
                return REAL_OPEN(file, mode, *args, **kwargs)
            monkeypatch.setattr(builtins, "open", open_read_only)
    return arrange


def named(name):
    return lambda filename: os_error(name, filename)


IN_PLACE = "written in place"
KEPT = "reported, file kept"
MADE = "made anew"

FAULT_CASES = [
    # the step that fails, how, what the caller sees
    ("mkstemp", named("EACCES"), IN_PLACE),     # a directory that may not be written
    ("mkstemp", named("EPERM"), IN_PLACE),
    ("mkstemp", named("EROFS"), IN_PLACE),      # a read-only directory over a writable file
    ("mkstemp", named("ENOSPC"), IN_PLACE),     # no inode left for a copy
    ("mkstemp", named("EDQUOT"), IN_PLACE),
    ("mkstemp", named("EIO"), KEPT),
    ("replace", named("EPERM"), IN_PLACE),
    ("replace", named("EBUSY"), IN_PLACE),      # a file mounted on its own
    ("replace", named("EXDEV"), IN_PLACE),
    ("replace", named("ENOSPC"), IN_PLACE),     # no room for the directory's new entry
    ("replace", named("EIO"), KEPT),
    ("write the copy", named("ENOSPC"), IN_PLACE),  # no room for a second copy of the page
    ("write the copy", named("EDQUOT"), IN_PLACE),
    ("write the copy", named("EIO"), KEPT),
    ("listxattr", named("ENOTSUP"), MADE),      # a file system without extended attributes
    ("listxattr", named("EIO"), KEPT),
    ("setxattr", named("EPERM"), IN_PLACE),     # a security.* or trusted.* the process may not set
    ("setxattr", named("EOPNOTSUPP"), IN_PLACE),
    ("setxattr", named("ENOSPC"), IN_PLACE),
    ("setxattr", named("EIO"), KEPT),
    ("write the copy", lambda filename: MemoryError(), KEPT),
    ("read", None, MADE),                        # the file is gone when it is written
    ("page removed", None, MADE),                # gone at the swap: its name takes the copy
]


@pytest.mark.parametrize("step, error, outcome", FAULT_CASES,
                         ids=[f"{step}-{outcome}-{i}" for i, (step, _, outcome) in enumerate(FAULT_CASES)])
def test_the_copy_gives_way_to_writing_in_place_only_when_refused(
        installer, tmp_path, capsys, monkeypatch, step, error, outcome):
    path = tmp_path / GIVEN
    path.write_text(BEFORE)
    inode = os.stat(path).st_ino
    monkeypatch.chdir(tmp_path)
    made = []  # the errors raised, for the expected message
    def raising(filename):
        made.append(error(filename))
        return made[-1]
    fail(step, raising)(monkeypatch, installer, path)

    assert installer.add_code_after_line(GIVEN, T, "A") is None

    printed = capsys.readouterr().out
    monkeypatch.undo()
    assert os.listdir(tmp_path) == [GIVEN], "no temporary copy is left"
    if outcome == KEPT:
        # The error, naming the file as given if it names one, as writing in
        # place would name it.
        shown = made[0]
        if getattr(shown, "filename", None) is not None:
            shown = OSError(shown.errno, shown.strerror, GIVEN)
        assert printed == installer_error(shown) + "\n"
        assert path.read_text() == BEFORE
        return
    assert printed == ""
    assert path.read_text() == AFTER
    if outcome == IN_PLACE:
        assert os.stat(path).st_ino == inode, "the file itself is written, not replaced"


@pytest.mark.parametrize("step", ["probe", "replace"])
@pytest.mark.parametrize("through", ["relative path", "symbolic link"])
def test_errors_name_the_file_as_the_caller_gave_it(installer, tmp_path, capsys, monkeypatch, step, through):
    real = tmp_path / "real" / GIVEN
    real.parent.mkdir()
    real.write_text(BEFORE)
    monkeypatch.chdir(real.parent)
    given = GIVEN
    if through == "symbolic link":
        given = str(tmp_path / "link.txt")
        try:
            os.symlink(real, given)
        except OSError as error:  # Windows without the symbolic-link privilege
            pytest.skip(f"this platform cannot make a symbolic link here: {error}")
        if not os.path.islink(given):  # Wine 8 makes a copy-like file, not a link
            pytest.skip("this platform made no symbolic link (os.symlink gave a plain file)")
    fail(step, named("EIO"))(monkeypatch, installer, real)

    installer.add_code_after_line(given, T, "A")

    printed = capsys.readouterr().out
    code, text = (errno.EACCES, "Permission denied") if step == "probe" else (errno.EIO, os.strerror(errno.EIO))
    assert printed == installer_error(OSError(code, text, given)) + "\n"
    assert real.read_text() == BEFORE


# ---- real refusals, in a child interpreter -------------------------------------

CHILD = textwrap.dedent("""
    import contextlib, io, sys
    sys._MEIPASS = sys.argv[1]  # an empty unpack directory: the import patches nothing
    with contextlib.redirect_stdout(io.StringIO()):  # and says so
        import Add_strategy_Tarvel
    Add_strategy_Tarvel.add_code_after_line(sys.argv[2], {T!r}, "A")
""").format(T=T)

OTHER_ID = 4321  # an owner and group that are not the process's

# What each case makes of the directory, the mounts it needs (run in a
# private mount namespace) and root's capabilities taken from the child.
# Windows has no owners, permission bits on directories or mounts.
REAL_CASES = {
    "a directory that may not be written": dict(directory_mode=0o555, drop=["dac_override", "dac_read_search"],
                                                posix="a directory's permission bits"),
    "a file with a second name": dict(second_name=True),
    "a file of another owner": dict(owner=(OTHER_ID, OTHER_ID), root=True, posix="owners"),
    "an owner the process cannot give": dict(owner=(OTHER_ID, OTHER_ID), root=True, drop=["chown"], posix="owners"),
    "a group the process cannot give": dict(owner=(0, OTHER_ID), root=True, drop=["chown"], posix="groups"),
    "a read-only directory over a writable file": dict(
        mounts=["mount --bind {d} {d}", "mount --bind {f} {f}", "mount -o remount,bind,ro {d}"], posix="mounts"),
    "a file mounted on its own": dict(mounts=["mount --bind {f} {f}"], posix="mounts"),
}


def child_command(case, directory, page):
    """The command that runs CHILD as `case` needs, or skips with the reason."""
    if case.get("posix") and os.name != "posix":
        pytest.skip(f"{case['posix']} are tested on POSIX")
    root = os.name == "posix" and os.geteuid() == 0
    command = [sys.executable, "-c", CHILD, str(directory.parent / "unpack"), GIVEN]
    if case.get("root") and not root:
        pytest.skip("giving a file another owner needs root")
    if root and case.get("drop"):
        if shutil.which("setpriv") is None:
            pytest.skip("dropping root's capabilities needs setpriv")
        command = ["setpriv", "--bounding-set=" + ",".join("-" + cap for cap in case["drop"]), *command]
    if case.get("mounts"):
        if not root or shutil.which("unshare") is None:
            pytest.skip("mounting needs root (CAP_SYS_ADMIN) and unshare")
        probe = subprocess.run(["unshare", "-m", "true"], capture_output=True, text=True, timeout=60)
        if probe.returncode != 0:
            pytest.skip(f"no private mount namespace here (needs CAP_SYS_ADMIN): {probe.stderr.strip()}")
        mounts = " && ".join(m.format(d=shlex.quote(str(directory)), f=shlex.quote(str(page)))
                             for m in case["mounts"])
        command = ["unshare", "-m", "sh", "-c", f"{mounts} || exit 97; exec {shlex.join(command)}"]
    return command


@pytest.mark.parametrize("name", list(REAL_CASES))
def test_where_the_copy_cannot_stand_for_the_file_it_is_written_in_place(tmp_path, name):
    case = REAL_CASES[name]
    directory = tmp_path / "ui"
    directory.mkdir()
    (tmp_path / "unpack").mkdir()
    page = directory / GIVEN
    page.write_text(BEFORE)
    page.chmod(0o644)
    command = child_command(case, directory, page)
    expected_names = [GIVEN]
    if case.get("second_name"):
        try:
            os.link(page, directory / "other.txt")
        except OSError as error:
            pytest.skip(f"this file system has no hard links: {error}")
        expected_names.append("other.txt")
    if case.get("owner"):
        os.chown(page, *case["owner"])
    before = os.stat(page)
    if case.get("directory_mode"):
        directory.chmod(case["directory_mode"])
    try:
        done = subprocess.run(command, capture_output=True, text=True, cwd=directory, timeout=300,
                              env=dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p)))
    finally:
        directory.chmod(0o755)
    if done.returncode == 97:
        pytest.skip(f"cannot mount here: {done.stderr.strip()}")
    assert done.returncode == 0, done.stderr
    assert done.stdout == ""
    assert page.read_text() == AFTER
    after = os.stat(page)
    assert (after.st_uid, after.st_gid, after.st_mode) == (before.st_uid, before.st_gid, before.st_mode)
    assert sorted(os.listdir(directory)) == sorted(expected_names), "no temporary copy is left"
    if case.get("second_name"):
        assert (directory / "other.txt").read_text() == AFTER, "every name of the file sees the text"
