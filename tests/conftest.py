"""Shared test set-up: where the modules and the host layer come from, and
an X display for the run."""

import faulthandler
import importlib
import importlib.util
import os
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
HOST_DIR = ROOT / "host"

# A development build (TARVEL_BUILD_DIR=build/dev, CONTRIBUTING.md's
# "Working on it") goes before the installed one.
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


def _refuse_a_stale_build():
    """However the suite is started (make test, or pytest by hand), it tests
    the sources as they are or stops at once: modules installed from other
    sources would pass or fail for code that is no longer there. A build
    folder (TARVEL_BUILD_DIR) is rebuilt first."""
    spec = importlib.util.spec_from_file_location("module_sources", ROOT / "tools" / "module_sources.py")
    module_sources = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module_sources)
    line = module_sources.staleness()
    if line:
        # Raised while pytest loads its first conftest, pytest.exit would come
        # wrapped in an import error's traceback: this ends the run with the
        # line alone.
        print(line, file=sys.stderr)
        raise SystemExit(4)


# Here, as the first conftest loads: the conftests of the folders a run is
# aimed at load next, before any hook runs, and some import the modules.
_refuse_a_stale_build()


MODULES = ("Tarvel", "Add_strategy_Tarvel")


def pytest_report_header(config):
    """Which files of the modules this run tests, found as an import would
    find them, without importing them (the installer patches files when
    imported)."""
    return _files_under_test()


@pytest.hookimpl(trylast=True)
def pytest_sessionstart(session):
    # -q leaves the header out, but not what the run tests.
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if reporter and not reporter.showheader and not reporter.no_header:
        for line in _files_under_test():
            reporter.write_line(line)


def _files_under_test():
    lines = []
    for name in MODULES:
        spec = importlib.util.find_spec(name)
        lines.append(f"{name}: {spec.origin if spec else 'not found (make test installs it into .venv)'}")
    lines.append(f"test-only programs: {PROBE_DIR or 'none (TARVEL_PROBE_DIR is unset; their tests skip)'}")
    if _private_display:
        lines.append(f"display: {os.environ['DISPLAY']}, a private Xvfb of this run")
    return lines


# pyautogui needs an X display when it is imported, and the statistics
# window one to open on. Without DISPLAY on Linux the run starts a private
# Xvfb through tools/with_display, the checkout's one display starter, and
# stops it at the end.
WITH_DISPLAY = ROOT / "tools" / "with_display"
_private_display = None


# A hang inside C holds the GIL, which pytest-timeout needs to stop a test:
# faulthandler's watchdog thread does not. Armed for each test, a little
# after pytest-timeout's limit (which reports a hang in Python better), it
# prints every thread's stack and ends the run. It writes to the stderr the
# run started with: the fd that pytest captures into a file while a test
# runs would take the stacks away with the process. TARVEL_TEST_WATCHDOG
# sets its limit in seconds.
_watchdog = None


def _open_watchdog(config):
    global _watchdog
    limit = float(os.environ.get("TARVEL_TEST_WATCHDOG") or float(config.getini("timeout")) + 60)
    # Global capture is suspended while pytest configures: fd 2 is the run's own.
    _watchdog = (limit, os.fdopen(os.dup(2), "w"))


@pytest.hookimpl(wrapper=True)
def pytest_runtest_protocol(item, nextitem):
    limit, stream = _watchdog
    faulthandler.dump_traceback_later(limit, exit=True, file=stream)
    try:
        return (yield)
    finally:
        faulthandler.cancel_dump_traceback_later()


def _start_wine_desktop():
    """Under Wine the first process that touches the desktop starts Wine's
    desktop process, which inherits that process's inheritable handles and
    outlives it: a child started with pipes would leave its output open for
    good, and the test that reads it would wait for ever. This process
    starts it first (a no-op on Windows, where the desktop is there)."""
    import ctypes
    ctypes.windll.user32.GetDesktopWindow()


def pytest_configure(config):
    global _private_display
    _open_watchdog(config)
    if sys.platform == "win32":
        _start_wine_desktop()
    if os.environ.get("DISPLAY") or not sys.platform.startswith("linux"):
        return
    _private_display = _start_display()


def pytest_unconfigure(config):
    global _private_display
    if _private_display:
        holder, _private_display = _private_display, None
        holder.stdin.close()  # the shell's read ends, and tools/with_display stops its Xvfb
        try:
            holder.wait(timeout=60)
        except subprocess.TimeoutExpired:
            holder.kill()
            holder.wait()


def _start_display():
    """Runs tools/with_display around a shell that writes the display it was
    given and then waits for its input to end, and points DISPLAY and
    XAUTHORITY at that display. Returns the running script, which stops its
    Xvfb once the run closes the shell's input (or ends, which closes it too)."""
    holder = subprocess.Popen(
        [str(WITH_DISPLAY), "sh", "-c", 'printf "%s\\n%s\\n" "$DISPLAY" "$XAUTHORITY"; read -r _'],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    with holder.stdout:
        display, authority = holder.stdout.readline().strip(), holder.stdout.readline().strip()
    if not (display and authority):
        # The script said why on stderr, and ends when its input closes.
        holder.stdin.close()
        holder.wait()
        pytest.exit("tools/with_display gave the run no X display (above: why)", returncode=4)
    os.environ["DISPLAY"] = display
    os.environ["XAUTHORITY"] = authority
    return holder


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
