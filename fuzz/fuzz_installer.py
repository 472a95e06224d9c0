"""The installer's three operations on fuzzed file bytes, anchors, codes and
line endings: the same file and the same printed line as the plain-Python
rendering when it succeeds; when it fails, the module's file keeps its
original bytes, and no copy is left beside it, whatever the rendering
did to its own."""

import builtins
import os
import shutil
import sys

import harness
from harness import atheris, check, check_no_reference_kept, counts, mortal, outcome
from module_functions import INSTALLER_FUNCTIONS

import reference
from values import make, scalar_recipe

# The module's body patches the host's files under sys._MEIPASS when it is
# imported: an empty directory gives it none to patch.
sys._MEIPASS = harness.workdir("installer-unpack")
import Add_strategy_Tarvel as installer  # noqa: E402
del sys._MEIPASS

OPERATIONS = list(INSTALLER_FUNCTIONS)  # atheris picks from a list only
WORKDIR = harness.workdir("installer")
OURS = os.path.join(WORKDIR, "module")
THEIRS = os.path.join(WORKDIR, "rendering")
for _directory in (OURS, THEIRS):
    os.mkdir(_directory)
LINES = ["<div id=\"strategies\">", "  <option value=\"Tarvel\">", "function toggle() {", "}", "", " ", "ANCHOR",
         "ANCHOR ANCHOR", "\t<script>", "é ü", "end"]
ENDINGS = ["\n", "\r\n", "\r", ""]


def text_piece(fdp):
    pick = fdp.ConsumeIntInRange(0, 5)
    if pick < 3:
        return fdp.PickValueInList(LINES)
    if pick == 3:
        return fdp.ConsumeUnicodeNoSurrogates(fdp.ConsumeIntInRange(0, 6))
    if pick == 4:
        return fdp.PickValueInList(["\udcff", "\x00", "\u2028", "\x85", "\ufeff"])
    return fdp.PickValueInList(ENDINGS)


def file_bytes(fdp):
    if fdp.ConsumeIntInRange(0, 9) == 0:
        return fdp.ConsumeBytes(fdp.ConsumeIntInRange(0, 40))       # anything at all
    lines = []
    for _ in range(fdp.ConsumeIntInRange(0, 8)):
        lines.append(text_piece(fdp) + fdp.PickValueInList(ENDINGS))
    text = "".join(lines)
    if fdp.ConsumeIntInRange(0, 9) == 0:
        return text.encode("latin-1", errors="replace")
    return text.encode("utf-8", errors="surrogateescape")


def argument(fdp, default_pieces):
    """A code or an anchor: text mostly, now and then any value."""
    if fdp.ConsumeIntInRange(0, 11) == 0:
        return ("value", scalar_recipe(fdp, dozen_weight=0))
    return ("text", "".join(default_pieces(fdp) for _ in range(fdp.ConsumeIntInRange(0, 3))))


def made(recipe):
    return make(recipe[1]) if recipe[0] == "value" else "".join([recipe[1][:1], recipe[1][1:]])


def contents(path):
    with open(path, "rb") as file:
        return file.read()


def listing(directory):
    return sorted(os.listdir(directory))


def test_one_input(data):
    fdp = atheris.FuzzedDataProvider(data)
    name = fdp.PickValueInList(OPERATIONS)
    original = file_bytes(fdp)
    code = argument(fdp, lambda fdp: text_piece(fdp) + fdp.PickValueInList(ENDINGS))
    anchor = argument(fdp, text_piece)
    for directory in (OURS, THEIRS):
        shutil.rmtree(directory)
        os.mkdir(directory)
        with open(os.path.join(directory, "page.txt"), "wb") as file:
            file.write(original)

    path = os.path.join(OURS, "page.txt")
    args = [path, made(code), made(anchor)]
    given = mortal(args)
    before = counts(given)
    printed = []
    saved = builtins.print
    builtins.print = lambda *values, **options: printed.append(values)
    try:
        got = outcome(lambda: getattr(installer, name)(*args))
    finally:
        builtins.print = saved
    expected_printed = []
    getattr(reference, name)(os.path.join(THEIRS, "page.txt"), made(code), made(anchor), expected_printed)

    check(got[0] == "returned" and got[2] is None, name, "no None", got)
    check(all(len(values) == 1 for values in printed), name, "printed", printed)
    printed = [values[0] for values in printed]
    check(printed == expected_printed, name, "printed", printed, expected_printed)
    result = contents(os.path.join(OURS, "page.txt"))
    if not printed:
        check(result == contents(os.path.join(THEIRS, "page.txt")), name, "file differs from the rendering's")
    else:
        check(result == original, name, "the original was not kept", printed)
    check(listing(OURS) == ["page.txt"], name, "left behind", listing(OURS))
    del got
    check_no_reference_kept(given, before, name)


if __name__ == "__main__":
    harness.run(test_one_input)
