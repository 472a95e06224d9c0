"""The demo started by hand where there is no X display says in one line how
to run it, before anything imports pyautogui."""

import os
import subprocess
import sys
from pathlib import Path

import pytest

DEMO = Path(__file__).resolve().parents[2] / "host" / "demo.py"


@pytest.mark.skipif(os.name == "nt", reason="the modules need an X display only where X is the screen")
def test_the_demo_without_a_display_says_how_to_run_it(tmp_path):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    env.pop("DISPLAY", None)
    done = subprocess.run([sys.executable, str(DEMO)], capture_output=True, text=True, env=env, cwd=tmp_path,
                          timeout=120)
    assert (done.returncode, done.stdout) == (1, "")
    assert done.stderr == ("The demo needs an X display and DISPLAY is not set: run it with `make demo`, which "
                           "starts a private Xvfb, or under tools/with_display.\n")
