"""The rewrite through a temporary copy keeps what writing in place keeps:
on Linux the page's extended attributes in every namespace the process can
list (user.*, security.*, trusted.*, the ACLs in system.*) and no others;
where one cannot be given to the copy the page is written in place. On
Windows the swap is ReplaceFileW's, which keeps the page's attributes and
alternate data streams."""

import os
import shutil
import stat
import struct
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "hardening"))

import reference  # noqa: E402

T = "\nT\n"
BEFORE = "A\nb\n"
AFTER = "A\nT\nb\n"

linux_only = pytest.mark.skipif(not hasattr(os, "listxattr"), reason="extended attributes are Linux's here")


def acl(*entries):
    """A POSIX ACL as the kernel stores it in system.posix_acl_*: version 2,
    then (tag, permissions, id) entries in the kernel's order."""
    return struct.pack("<I", 2) + b"".join(struct.pack("<HHI", *entry) for entry in entries)


UNDEFINED = 0xFFFFFFFF
USER_OBJ, USER, GROUP_OBJ, MASK, OTHER = 0x01, 0x02, 0x04, 0x10, 0x20
# rw for the owner, r for user 4321, r for the group and the others
READABLE_BY_4321 = acl((USER_OBJ, 6, UNDEFINED), (USER, 4, 4321), (GROUP_OBJ, 4, UNDEFINED), (MASK, 4, UNDEFINED),
                       (OTHER, 4, UNDEFINED))


def attributes(path):
    return {name: os.getxattr(path, name) for name in os.listxattr(path)}


def set_all(path, wanted):
    """Sets what this file system and process allow; answers what was set."""
    for name, value in wanted.items():
        try:
            os.setxattr(path, name, value)
        except OSError as error:
            if not name.startswith("user."):
                continue  # no root, no ACLs here: the others still show the rule
            pytest.skip(f"this file system keeps no user.* attributes: {error}")
    return attributes(path)


@linux_only
def test_the_copy_keeps_every_extended_attribute_the_plain_rewrite_keeps(installer, tmp_path):
    wanted = {"user.origin": b"host page", "security.tarvel": b"label", "trusted.tarvel": b"\x00\x01",
              "system.posix_acl_access": READABLE_BY_4321}
    pages = {}
    for who in ("module", "plain"):
        pages[who] = tmp_path / who / "page.txt"
        pages[who].parent.mkdir()
        pages[who].write_text(BEFORE)
        pages[who].chmod(0o640)
        kept = set_all(pages[who], wanted)
    inode = os.stat(pages["module"]).st_ino

    installer.add_code_after_line(str(pages["module"]), T, "A")
    printed = []
    reference.add_code_after_line(str(pages["plain"]), T, "A", printed)

    assert printed == [] and pages["module"].read_text() == pages["plain"].read_text() == AFTER
    assert os.stat(pages["module"]).st_ino != inode, "the copy took the page's place"
    assert attributes(pages["module"]) == attributes(pages["plain"]) == kept
    assert stat.S_IMODE(os.stat(pages["module"]).st_mode) == stat.S_IMODE(os.stat(pages["plain"]).st_mode)
    assert os.listdir(pages["module"].parent) == ["page.txt"]


@linux_only
def test_the_copy_drops_an_acl_it_inherited_that_the_page_lacks(installer, tmp_path):
    directory = tmp_path / "ui"
    directory.mkdir()
    page = directory / "page.txt"
    page.write_text(BEFORE)
    page.chmod(0o644)
    try:
        os.setxattr(directory, "system.posix_acl_default", READABLE_BY_4321)
    except OSError as error:
        pytest.skip(f"this file system has no ACLs: {error}")
    inheriting = directory / "made_after.txt"  # a page that has the ACL its copy inherits
    inheriting.write_text(BEFORE)
    assert "system.posix_acl_access" in os.listxattr(inheriting), "a new file gets the directory's default ACL"
    for path in (page, inheriting):
        before = attributes(path)
        mode = stat.S_IMODE(os.stat(path).st_mode)
        inode = os.stat(path).st_ino

        installer.add_code_after_line(str(path), T, "A")

        assert path.read_text() == AFTER and os.stat(path).st_ino != inode
        assert attributes(path) == before, "as writing in place leaves them"
        assert stat.S_IMODE(os.stat(path).st_mode) == mode


CHILD = textwrap.dedent("""
    import contextlib, io, sys
    sys._MEIPASS = sys.argv[1]  # an empty unpack directory: the import patches nothing
    with contextlib.redirect_stdout(io.StringIO()):
        import Add_strategy_Tarvel
    Add_strategy_Tarvel.add_code_after_line(sys.argv[2], {T!r}, "A")
""").format(T=T)


@linux_only
def test_an_attribute_the_process_may_not_give_the_copy_makes_it_write_in_place(tmp_path):
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        pytest.skip("setting a security.* attribute, then giving up the right to, needs root and setpriv")
    page = tmp_path / "page.txt"
    page.write_text(BEFORE)
    try:
        os.setxattr(page, "security.tarvel", b"label")
    except OSError as error:
        pytest.skip(f"this file system keeps no security.* attributes: {error}")
    (tmp_path / "unpack").mkdir()
    before = attributes(page)
    inode = os.stat(page).st_ino
    # Without CAP_SYS_ADMIN the child can read security.tarvel but not set it.
    done = subprocess.run(["setpriv", "--bounding-set=-sys_admin", sys.executable, "-c", CHILD,
                           str(tmp_path / "unpack"), str(page)],
                          capture_output=True, text=True, timeout=300,
                          env=dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p)))
    assert done.returncode == 0 and done.stdout == "", done.stderr
    assert page.read_text() == AFTER
    assert os.stat(page).st_ino == inode, "written in place"
    assert attributes(page) == before
    assert sorted(os.listdir(tmp_path)) == ["page.txt", "unpack"], "no temporary copy is left"



# ---- Windows: the swap is ReplaceFileW's --------------------------------------------

HIDDEN = 0x2  # FILE_ATTRIBUTE_HIDDEN
STREAM = ":tarvel"


def kernel32():
    import ctypes

    return ctypes.WinDLL("kernel32", use_last_error=True)


def on_wine():
    """Whether this Windows is Wine (its ntdll has wine_get_version)."""
    import ctypes

    return hasattr(ctypes.WinDLL("ntdll"), "wine_get_version")


def hide(page):
    import ctypes

    assert kernel32().SetFileAttributesW(str(page), HIDDEN), ctypes.get_last_error()
    if not kernel32().GetFileAttributesW(str(page)) & HIDDEN:
        pytest.skip("this file system keeps no hidden attribute")


def hidden(page):
    return bool(kernel32().GetFileAttributesW(str(page)) & HIDDEN)


def give_a_stream(page):
    try:
        with open(str(page) + STREAM, "w") as stream:
            stream.write("kept")
    except OSError as error:
        pytest.skip(f"this file system has no alternate data streams: {error}")
    if os.listdir(page.parent) != [page.name]:
        pytest.skip("this file system has no alternate data streams (the stream is a file of its own)")


def stream_text(page):
    try:
        with open(str(page) + STREAM) as stream:
            return stream.read()
    except FileNotFoundError:
        return None


# What the page is given, and what of it the page has after the rewrite.
WINDOWS_METADATA = {
    "the hidden attribute": (hide, hidden, True),
    "an alternate data stream": (give_a_stream, stream_text, "kept"),
}


@pytest.mark.skipif(os.name != "nt", reason="file attributes and alternate data streams are Windows'")
@pytest.mark.parametrize("kept", list(WINDOWS_METADATA))
def test_the_swap_keeps_the_page_s_windows_metadata(installer, tmp_path, capsys, kept):
    give, read, expected = WINDOWS_METADATA[kept]
    page = tmp_path / "page.txt"
    page.write_text(BEFORE)
    give(page)
    inode = os.stat(page).st_ino

    installer.add_code_after_line(str(page), T, "A")

    assert capsys.readouterr().out == ""
    assert page.read_text() == AFTER
    assert os.stat(page).st_ino != inode, "the copy took the page's place"
    assert os.listdir(tmp_path) == ["page.txt"], "nothing of the swap's is left beside the page"
    if read(page) != expected and on_wine():
        pytest.skip(f"Wine's ReplaceFileW keeps no attribute or stream of the page: it moves the copy over it "
                    f"(the page's {kept} is gone)")
    assert read(page) == expected, "os.replace (MoveFileExW) would have left the copy's"
