"""The interpreter ends while a daemon thread is inside a call: the process
exits as it does with the plain-Python rendering, status 0 and the same
output, whichever way the thread waits for the interpreter back."""

import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest

PROGRAM = Path(__file__).with_name("exit_mid_call.py")
# The forced unwind raced the main thread's teardown: repeated runs, each
# way of waiting in turn. Each run under Wine starts a Windows interpreter,
# and one at a time: Wine lets children started at once inherit each
# other's pipes, so one child's output stays open until a sibling ends.
RUNS, AT_ONCE = (4, 1) if sys.platform == "win32" else (20, 4)
WAITS = ("sleeps", "spins")


@pytest.mark.parametrize("entry", ["simulator", "percentage", "live_run", "installer"])
def test_the_process_exits_as_the_plain_module_does(run_python, entry):
    def run(entry, side, wait):
        argv = [str(PROGRAM), entry, side, wait]
        done = run_python(f"import runpy, sys; sys.argv = {argv!r}; runpy.run_path(sys.argv[0], run_name='__main__')",
                          check=False)
        return done.returncode, done.stdout, done.stderr

    plain = {wait: run(entry, "plain", wait) for wait in WAITS}
    assert all(status == 0 and stderr == "" for status, _, stderr in plain.values()), plain
    with ThreadPoolExecutor(max_workers=AT_ONCE) as pool:
        waits = [WAITS[i % 2] for i in range(RUNS)]
        outcomes = list(pool.map(lambda wait: (wait, run(entry, "module", wait)), waits))
    differing = [(wait, outcome) for wait, outcome in outcomes if outcome != plain[wait]]
    assert not differing, f"{len(differing)} of {RUNS} runs differ from the plain rendering's {plain}: {differing[:3]}"
