"""The import of a module swept with failing allocations, in a child process
of the tests: python import_sweep.py MODULE STEP STRIDE PAGE

The child imports the host's modules first (the module imports them again
from sys.modules), then, for every k, forks a grandchild that imports
MODULE with allocation k + 1 of its create step (STEP "create") or of its
execute step ("exec") failing, alone, then from it on. Only those steps
fail: _imp.create_dynamic and _imp.exec_dynamic, which the import system
calls for an extension module, are wrapped by the sweep's harness, so that
the import system's own code (which may spin for ever when every
allocation fails) runs unfaulted. PAGE is the host's page folder, copied for
each import of the installer (its unpack directory).

Each grandchild checks: the import raised MemoryError or succeeded; a
failed import left no module in sys.modules and the next import succeeds,
and gives a module that works; the installer's page ends as a clean install
leaves it. It writes one JSON line to the child; a grandchild that does not
end within GRANDCHILD_SECONDS is killed and reported, and so is one that
dies of a signal. The child prints one JSON line per mode: the points, the
outcomes and the problems.
"""

import _imp
import ctypes
import importlib
import json
import os
import select
import shutil
import signal
import sys
import tempfile
import time
import traceback
from pathlib import Path

import allocation_sweep as sweep

GRANDCHILD_SECONDS = 120     # one import and its checks; a loaded machine is slow
REWRITES = 4                 # the installer's steps: each rewrites a file


def host_modules(module):
    """The modules the module's body imports, imported before the sweep."""
    import datetime  # noqa: F401
    import json as json_module  # noqa: F401
    import time as time_module  # noqa: F401
    if module == "Tarvel":
        import Kestrune  # noqa: F401
        import Live_Graph  # noqa: F401
        import Percentages  # noqa: F401
        import pyautogui  # noqa: F401


def page_files(folder):
    return {name: (folder / name).read_bytes() for name in ("index.html", "scripts.js")}


def works(module):
    """A problem's text when the imported module does not work, else None."""
    loaded = sys.modules.get(module)
    if loaded is None:
        return "the import gave no module in sys.modules"
    if module == "Tarvel":
        if loaded.get_dozen(14) != 2 or loaded.last_two_hit([1, 0, 3]) != [1, 3]:
            return "the module's functions answer wrongly"
    elif not callable(getattr(loaded, "add_code_after_line", None)):
        return "the module has no add_code_after_line"
    return None


def import_once(module, step, k, stop, probes, page, clean_page, unpack=None):
    """In the grandchild: the faulted import, its checks, the next import.
    The installer patches a copy of `page` (or the folder `unpack`).
    Returns the report (a dict)."""
    report = {"k": k, "problems": []}
    problems = report["problems"]
    if module == "Add_strategy_Tarvel":
        if unpack is None:
            unpack = tempfile.mkdtemp(dir=os.path.dirname(page))
            shutil.copytree(page, unpack, dirs_exist_ok=True)
        sys._MEIPASS = report["unpack"] = unpack
    slots = [None, None, None]
    real = getattr(_imp, f"{step}_dynamic")

    def faulted(argument):
        sweep.attempt(real, (argument,), k, stop, probes, slots)
        if slots[1] is not None:
            raise slots[1]
        return slots[0]

    if k is not None:
        setattr(_imp, f"{step}_dynamic", faulted)
    try:
        importlib.import_module(module)
    except BaseException as error:      # noqa: B036 - whatever the import raised is checked
        outcome = error
    else:
        outcome = None
    setattr(_imp, f"{step}_dynamic", real)
    report["met_after"] = bool(slots[2])
    if outcome is None:
        report["outcome"] = "imported"
    else:
        left = sweep.what_left(outcome)
        for link in sweep.chain(left):
            if isinstance(link, SystemError) and not sweep.from_cpython(link):
                problems.append(f"SystemError {link}")
        if type(left) is MemoryError:
            report["outcome"] = "MemoryError"
        elif sweep.from_cpython(left):
            report["outcome"] = f"CPython's own: {type(left).__name__}: {left}"
        else:
            report["outcome"] = f"{type(left).__name__}: {left}"
            problems.append(f"{type(left).__name__}: {left} at " +
                            " / ".join(f"{entry.name} ({entry.filename})"
                                       for entry in traceback.extract_tb(left.__traceback__)[-3:]))
        if module in sys.modules:
            problems.append("a failed import left the module in sys.modules")
        try:
            importlib.import_module(module)
        except BaseException as error:      # noqa: B036
            problems.append(f"the next import raised {type(error).__name__}: {error}")
            return report
    broken = works(module)
    if broken:
        problems.append(broken)
    if unpack is not None:
        files = page_files(Path(unpack))
        # A step that failed, reported, leaves its file as it was: a
        # faulted import that went on may leave the install partial (the
        # next install completes it, see main), a failed one is completed
        # by the next import here.
        report["complete"] = clean_page is None or files == clean_page
        if not report["complete"] and outcome is not None:
            problems.append("the next import did not complete the install: " +
                            ", ".join(name for name in files if files[name] != clean_page[name]))
        report["page"] = {name: data.decode("latin-1") for name, data in files.items()}
        report["left_over"] = [(name, os.path.getsize(os.path.join(unpack, name)))
                               for name in sorted(set(os.listdir(unpack)) - set(os.listdir(page)))]
    return report


def leave_grandchild(code):
    """Ends the forked grandchild without the interpreter's finalization,
    which belongs to the child it was forked from. Under `make coverage`
    (TARVEL_COVERAGE set) it ends through the C library's exit instead of
    _exit, so that the coverage build's counters of the faulted import are
    written: each module writes them from its destructor, which _exit skips.
    Nothing else runs there: the modules' static objects hold no Python
    object and have no destructor of their own to run."""
    sys.stdout.flush()
    if os.environ.get("TARVEL_COVERAGE"):
        ctypes.CDLL(None).exit(code)
    os._exit(code)


def run_forked(module, step, k, stop, probes, page, clean_page, unpack=None):
    """import_once in a forked grandchild; its report, or a problem's."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read_end)
        code = 0
        try:
            sys.stdout = open(os.devnull, "w")     # the installer's printed lines
            text = json.dumps(import_once(module, step, k, stop, probes, page, clean_page, unpack))
        except BaseException as error:      # noqa: B036
            text = json.dumps({"k": k, "met_after": True, "outcome": "crashed",
                               "problems": [f"the grandchild raised {error!r}"]})
            code = 1
        with os.fdopen(write_end, "w") as pipe:
            pipe.write(text)
        leave_grandchild(code)
    os.close(write_end)
    chunks = []
    deadline = time.monotonic() + GRANDCHILD_SECONDS
    with os.fdopen(read_end, "r") as pipe:
        while True:
            ready = select.select([pipe], [], [], max(0.0, deadline - time.monotonic()))[0]
            if not ready:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
                return {"k": k, "met_after": True, "outcome": "hung",
                        "problems": [f"no answer within {GRANDCHILD_SECONDS} s"]}
            chunk = pipe.read()
            if not chunk:
                break
            chunks.append(chunk)
    _, status = os.waitpid(pid, 0)
    if os.WIFSIGNALED(status):
        return {"k": k, "met_after": True, "outcome": "crashed",
                "problems": [f"killed by signal {os.WTERMSIG(status)}"]}
    return json.loads("".join(chunks))


def main():
    module, step, stride, page = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    host_modules(module)
    clean = run_forked(module, step, None, 0, 0, page, None)
    if "unpack" in clean:
        shutil.rmtree(clean["unpack"], ignore_errors=True)
    if clean["problems"] or clean["outcome"] != "imported":
        print(json.dumps({"mode": "clean", "problems": clean["problems"] or [clean["outcome"]]}))
        return
    clean_page = {name: text.encode("latin-1") for name, text in clean.get("page", {}).items()} or None
    count = None
    for mode in (sweep.ALONE, sweep.FROM_K_ON):
        outcomes, problems, points, ran_out, unremovable = {}, [], 0, 0, 0
        k = 0
        while True:
            if mode == sweep.ALONE:
                report = run_forked(module, step, k, k + 1, k + 1, page, clean_page)
            else:
                report = run_forked(module, step, k, k + sweep.RUN_OF_FAILURES, 1, page, clean_page)
            # As allocation_sweep.check_problems tells them apart.
            imported = report["outcome"] == "imported"
            if mode == sweep.ALONE:
                reached = not (imported and report["met_after"])
            else:
                reached = not imported or (count is not None and k < count)
                ran_out += reached and not report["met_after"]
            if not reached:
                break
            points += 1
            outcomes[report["outcome"]] = outcomes.get(report["outcome"], 0) + 1
            if not report.get("complete", True):
                # The faulted install went on after a step had failed: the
                # next install over the same files completes it.
                again = run_forked(module, step, None, 0, 0, page, clean_page, report["unpack"])
                report["problems"] += again["problems"]
                if not again.get("complete"):
                    report["problems"].append("the next install did not complete the page")
            left_over = report.get("left_over", [])
            if left_over:
                # The one point of each rewrite whose copy no code can
                # remove (see test_allocation_faults.unremovable_copy): an
                # empty copy, "from k on", at most one a rewrite.
                if mode == sweep.FROM_K_ON and len(left_over) == 1 and left_over[0][1] == 0 and unremovable < REWRITES:
                    unremovable += 1
                else:
                    report["problems"].append(f"left beside the page: {left_over}")
            if "unpack" in report:
                shutil.rmtree(report["unpack"], ignore_errors=True)
            problems += [f"allocation {k + 1} of {step} failing {mode}: {problem}" for problem in report["problems"]]
            if len(problems) > 20:
                break
            k += stride
        if mode == sweep.ALONE:
            count = k
        print(json.dumps({"mode": mode, "points": points, "outcomes": outcomes, "ran_out": ran_out,
                          "unremovable_copies": unremovable, "problems": problems}), flush=True)


if __name__ == "__main__":
    main()
