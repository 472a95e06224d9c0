"""Shared test set-up: where the modules and the host layer come from."""

import importlib
import os
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
HOST_DIR = ROOT / "host"

# A development build (TARVEL_BUILD_DIR=build/dev) goes before the installed one.
_build_dir = os.environ.get("TARVEL_BUILD_DIR")
if _build_dir:
    sys.path.insert(0, str((ROOT / _build_dir).resolve()))
sys.path.insert(0, str(HOST_DIR))
# The test-only programs (the probe module, the restart program) are built
# apart from the modules and never installed (`make probes`): after them on
# the path, so that they never shadow the modules under test.
PROBE_DIR = Path(os.environ["TARVEL_PROBE_DIR"]).resolve() if os.environ.get("TARVEL_PROBE_DIR") else None
if PROBE_DIR:
    sys.path.append(str(PROBE_DIR))


def module_path():
    """sys.path for a child interpreter that must find the same modules."""
    return os.pathsep.join(p for p in sys.path if p)


@pytest.fixture
def run_python(tmp_path):
    """Runs code in a fresh interpreter (the modules initialise once per
    process); returns the completed process. `path` goes in front of sys.path;
    without `host_layer` the host modules come only from `path`."""

    def run(code, path=(), env=None, check=True, cwd=None, host_layer=True):
        child_env = dict(os.environ)
        inherited = module_path()
        if not host_layer:  # the child finds host modules only in `path`
            inherited = os.pathsep.join(p for p in inherited.split(os.pathsep) if Path(p) != HOST_DIR)
        child_env["PYTHONPATH"] = os.pathsep.join([*map(str, path), inherited])
        child_env.update(env or {})
        done = subprocess.run(
            [sys.executable, "-c", textwrap.dedent(code)],
            capture_output=True, text=True, env=child_env, cwd=cwd or tmp_path, timeout=300,
        )
        if check and done.returncode != 0:
            raise AssertionError(f"child failed:\n{done.stdout}\n{done.stderr}")
        return done

    return run


@pytest.fixture(scope="session")
def installer(tmp_path_factory):
    """Add_strategy_Tarvel in this process, its body run on an empty unpack
    folder (so it patched nothing), for the tests that call its functions."""
    if "Add_strategy_Tarvel" not in sys.modules:
        sys._MEIPASS = str(tmp_path_factory.mktemp("empty_unpack_dir"))
        try:
            importlib.import_module("Add_strategy_Tarvel")
        finally:
            del sys._MEIPASS
    return sys.modules["Add_strategy_Tarvel"]
