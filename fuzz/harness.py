"""What every fuzz target shares: where the modules and the renderings come
from, stand-ins for the host modules, outcomes and their comparison.

A target is run by fuzz/run.py under the fuzzing build (build/fuzz), with
the sanitizer-and-libFuzzer runtime preloaded. It imports this module
first, then Tarvel or Add_strategy_Tarvel, and hands atheris a function
that decodes the fuzzer's bytes into one call and checks a property of it;
a failed check raises, which atheris reports as a crash and saves.
"""

import gc
import os
import sys
import tempfile
import types
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / os.environ.get("TARVEL_BUILD_DIR", "build/fuzz")

sys.path[:0] = [str(BUILD), str(ROOT / "tests"), str(ROOT / "tests" / "hardening"), str(ROOT / "tests" / "plain")]

# Tarvel imports the host's modules when it loads; every target puts its own
# scripted ones on the module, so empty modules serve for the import. No
# display, no window library, nothing of the host's own.
for _name in ("Kestrune", "Percentages", "Live_Graph", "pyautogui"):
    sys.modules.setdefault(_name, types.ModuleType(_name))

import atheris  # noqa: E402

from refcounts import changed_counts, counts  # noqa: E402,F401
from tracebacks import traceback_names  # noqa: E402


class Mismatch(AssertionError):
    """The module and its rendering (or a property) disagree: a finding."""


def check(condition, *details):
    if not condition:
        raise Mismatch(*details)


def outcome(call):
    """("returned", type, value, ()) or ("raised", type, exception, the
    names of its traceback's entries); every ordinary exception is an
    outcome to compare, not a finding."""
    try:
        value = call()
    except Exception as error:  # noqa: BLE001 - compared by the caller
        names = tuple(traceback_names(error))
        error.__traceback__ = None     # its frames hold the arguments
        return ("raised", type(error), error, names)
    return ("returned", type(value), value, ())


def shape(value, depth=0):
    """What an answer is, to compare two answers made of different objects:
    the type and the interpreter's notation of every element (so 1, 1.0,
    True, -0.0 and 0.0 all differ, and NaN is NaN). Below a depth of 100
    (a deeply nested settings file) the notation alone serves."""
    if depth < 100 and type(value) in (list, tuple):
        return (type(value), tuple(shape(item, depth + 1) for item in value))
    if depth < 100 and type(value) is dict:
        return (dict, tuple((shape(key, depth + 1), shape(item, depth + 1)) for key, item in value.items()))
    try:
        notation = repr(value)
    except Exception:  # noqa: BLE001 - an odd object whose repr refuses
        notation = None
    return (type(value), notation)


def same_value(a, b):
    return shape(a) == shape(b)


def check_module_outcome(got, entry):
    """No SystemError ever; an exception of the module carries its entry."""
    if got[0] == "raised":
        check(not isinstance(got[2], SystemError), "SystemError", repr(got[2]))
        check(entry in got[3], "no traceback entry", entry, got[3], repr(got[2]))


def check_same_outcome(got, expected, entry):
    """The module's outcome is the rendering's: the same value, or an
    exception of the same type with the same text."""
    what = entry
    check_module_outcome(got, entry)
    check(got[0] == expected[0] and got[1] is expected[1], what, "module", got, "rendering", expected)
    if got[0] == "raised":
        # (Where the recursion limit strikes depends on how deep the caller
        # stands, which differs between the module and its rendering.)
        if got[1] is not RecursionError:
            check(str(got[2]) == str(expected[2]), what, "texts", str(got[2]), str(expected[2]))
    else:
        check(same_value(got[2], expected[2]), what, "values", got[2], expected[2])


def check_no_reference_kept(objects, before, what=""):
    changed = changed_counts(objects, before)
    check(changed == {}, what, "reference counts moved", changed)


def mortal(values):
    """The values whose reference count can move (small ints, None, bools and
    interned strings are immortal in 3.12)."""
    return {str(i): value for i, value in enumerate(values) if sys.getrefcount(value) < 2**30}


def workdir(label):
    """A fresh directory for a target's files: in memory where the machine
    has a tmpfs (every input rewrites a file, and a disk's truncate costs
    milliseconds)."""
    memory = "/dev/shm"
    where = memory if os.path.isdir(memory) and os.access(memory, os.W_OK) else None
    return tempfile.mkdtemp(prefix=f"tarvel-fuzz-{label}-", dir=where)


def run(test_one_input):
    """Hands the target to atheris; native coverage only (the renderings'
    Python is not instrumented, so the edges counted are the modules')."""
    # libFuzzer starts itself again for a merge (-merge=1) through the
    # shell, from its first argument: the interpreter and the target.
    # The arguments stay referenced for the whole run: libFuzzer keeps
    # pointers into them, and the leak checker would report them otherwise.
    global ARGUMENTS
    ARGUMENTS = [f"{sys.executable} {os.path.abspath(sys.argv[0])}", *sys.argv[1:]]
    atheris.Setup(ARGUMENTS, test_one_input)
    # Everything imported so far lives for the whole run: out of the
    # collector's way, so that a collection costs what one input made.
    gc.collect()
    gc.freeze()
    atheris.Fuzz()
