"""The suite never tests a build of other sources: started by hand on a
copy of the repository whose source was edited after the install, it stops
at once with the command that rebuilds, instead of testing the old modules."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
COPIED = ("tests", "host", "tools", "common", "strategy", "installer", "_tarvel_pyinstaller", "CMakeLists.txt",
          "pyproject.toml", "LICENSE")
COMMAND = ["-m", "pytest", "-q", "-p", "no:cacheprovider", "tests/dozens/test_dozens.py"]

pytestmark = pytest.mark.skipif(sys.platform == "win32", reason="the Windows modules come from a wheel just built")


def test_an_edited_source_stops_the_run_before_any_test(tmp_path):
    scratch = tmp_path / "checkout"
    for name in COPIED:
        source = ROOT / name
        if source.is_dir():
            shutil.copytree(source, scratch / name, ignore=shutil.ignore_patterns("__pycache__"))
        else:
            shutil.copy2(source, scratch / name)
    # The installed modules, as `.venv/bin/python -m pytest` finds them.
    env = {name: value for name, value in os.environ.items() if name != "TARVEL_BUILD_DIR"}

    def run():
        return subprocess.run([sys.executable, *COMMAND], cwd=scratch, env=env, capture_output=True, text=True,
                              timeout=600)

    unchanged = run()
    assert unchanged.returncode == 0, unchanged.stdout + unchanged.stderr

    dozens = scratch / "strategy" / "selection" / "dozens.cpp"
    dozens.write_text(dozens.read_text().replace("value <= 12)", "value < 12)", 1))
    edited = run()
    assert edited.returncode == 4, edited.stdout + edited.stderr
    assert "run `make venv`" in edited.stdout + edited.stderr
    assert " passed" not in edited.stdout and " failed" not in edited.stdout
