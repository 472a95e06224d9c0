"""The traceback entries of both modules point at their own sources: a path
from the repository root that this checkout holds, and a line there that
names the function (for a failed import, the module)."""

import json
import re
from pathlib import Path, PurePosixPath, PureWindowsPath

import Tarvel

from module_functions import INSTALLER_FUNCTIONS, TARVEL_FUNCTIONS, TARVEL_ONE_ARGUMENT

ROOT = Path(__file__).resolve().parents[2]

# How each function is made to raise before it does anything: the one-argument
# functions, whose argument count the interpreter checks before the module
# sees the call, get an argument they refuse; the others too many positions.
TOO_MANY = (None,) * 12
TARVEL_CALLS = {name: (None,) if name in TARVEL_ONE_ARGUMENT else TOO_MANY for name in TARVEL_FUNCTIONS}
INSTALLER_CALLS = dict.fromkeys(INSTALLER_FUNCTIONS, TOO_MANY)

# A failed import of each module, in a fresh interpreter: the first module it
# imports is refused. Prints the "init ..." entries of both exceptions.
FAILED_IMPORTS = """
    import json, sys

    def init_entries(module, refused):
        kept = sys.modules.get(refused)
        sys.modules[refused] = None
        try:
            __import__(module)
        except ImportError as error:
            entries, tb = [], error.__traceback__
            while tb is not None:
                code = tb.tb_frame.f_code
                if code.co_name == "init " + module:
                    entries.append([code.co_name, code.co_filename, tb.tb_lineno, code.co_firstlineno])
                tb = tb.tb_next
            return entries
        finally:
            if kept is None:
                del sys.modules[refused]
            else:
                sys.modules[refused] = kept
        raise AssertionError(module + " was imported without " + refused)

    print(json.dumps(init_entries("Tarvel", "Kestrune") + init_entries("Add_strategy_Tarvel", "os")))
"""


def entries_of(function, args, qualified):
    """The entries named `qualified` in the traceback of function(*args)."""
    try:
        function(*args)
    except Exception as error:  # noqa: BLE001 - whatever leaves carries the entry
        entries, tb = [], error.__traceback__
        while tb is not None:
            code = tb.tb_frame.f_code
            if code.co_name == qualified:
                entries.append([code.co_name, code.co_filename, tb.tb_lineno, code.co_firstlineno])
            tb = tb.tb_next
        return entries
    return []


def is_repository_path(path):
    """From the repository root, with forward slashes: no root, no drive, no
    backslash, no "." or ".." step, nothing to normalise."""
    return (not path.startswith("/") and "\\" not in path and not PureWindowsPath(path).drive
            and str(PurePosixPath(path)) == path and ".." not in PurePosixPath(path).parts)


def source_problem(name, path, lines):
    """What is wrong with an entry of `name` at `path`, `lines`; None if nothing."""
    if not is_repository_path(path):
        return f"{path!r} is not a path from the repository root"
    source = ROOT / path
    if not source.is_file():
        return f"{path} is not a file of the checkout"
    text = source.read_text(encoding="utf-8").splitlines()
    word = re.compile(rf"(?<!\w){re.escape(name)}(?!\w)")
    for line in sorted(set(lines)):
        if not 1 <= line <= len(text):
            return f"{path}:{line} is past the file's {len(text)} lines"
        # A definition over several lines is placed at its first line by
        # some compilers and at its last by others.
        if not any(word.search(source_line) for source_line in text[max(line - 4, 0):line + 3]):
            return f"{path}:{line} does not name {name} there or within 3 lines of it"
    return None


def test_every_entry_names_a_source_file_and_line_of_the_checkout(installer, run_python):
    functions = {name for name, value in vars(Tarvel).items()
                 if type(value).__name__ == "builtin_function_or_method" and value.__module__ == "Tarvel"}
    assert functions == set(TARVEL_CALLS), "every function of the module is checked"

    expected, found = [], []
    for module, calls in ((Tarvel, TARVEL_CALLS), (installer, INSTALLER_CALLS)):
        for name, args in calls.items():
            qualified = f"{module.__name__}.{name}"
            expected.append(qualified)
            found += entries_of(getattr(module, name), args, qualified)
    expected += ["init Tarvel", "init Add_strategy_Tarvel"]
    found += json.loads(run_python(FAILED_IMPORTS).stdout)

    problems = []
    for qualified in expected:
        entries = [entry for entry in found if entry[0] == qualified]
        if len(entries) != 1:
            problems.append(f"{qualified}: {len(entries)} entries in place of one")
        for _, path, tb_lineno, first_line in entries:
            # "Tarvel.get_dozen" names get_dozen; "init Tarvel" the module.
            name = qualified.removeprefix("init ").rpartition(".")[2]
            problem = source_problem(name, path, (tb_lineno, first_line))
            if problem:
                problems.append(f"{qualified}: {problem}")
    assert not problems, "entries whose source is not true:\n" + "\n".join(problems)
