"""A test hung inside C, where pytest-timeout cannot reach it, is ended by
the suite's watchdog within its limit, with every thread's stack."""

import os
import subprocess
import sys
import time
from pathlib import Path

import pytest

pytest.importorskip("_tarvel_probe")

ROOT = Path(__file__).resolve().parents[2]
LIMIT = 5
HUNG_TEST = Path(__file__).with_name("hang_in_c.py")


def test_a_test_spinning_in_c_is_ended_with_every_threads_stack():
    env = {**os.environ, "TARVEL_TEST_WATCHDOG": str(LIMIT)}
    started = time.monotonic()
    done = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", str(HUNG_TEST)],
                          cwd=ROOT, env=env, capture_output=True, text=True, timeout=300)
    took = time.monotonic() - started
    assert done.returncode != 0
    assert f"Timeout (0:00:0{LIMIT})!" in done.stderr, done.stderr
    # One stack a thread: the hung test's own and the bystander's among them
    # (pytest-timeout's timer thread too, where it has no SIGALRM).
    stacks = done.stderr.split("Thread 0x")[1:]
    for frame in ("in test_a_call_that_never_returns_to_the_interpreter", "in bystander"):
        assert sum(frame in stack for stack in stacks) == 1, done.stderr
    # The interpreter's start and pytest's collection come on top of the limit;
    # a watchdog that never fired would leave this to subprocess's timeout.
    assert took < LIMIT + 120
