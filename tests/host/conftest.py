import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

import pytest

HOST_DIR = Path(__file__).resolve().parents[2] / "host"
if str(HOST_DIR) not in sys.path:
    sys.path.insert(0, str(HOST_DIR))

import Kestrune  # noqa: E402
from virtual_clock import VirtualClock  # noqa: E402

CASINO = Kestrune.DEFAULT_CASINO
TABLE = Kestrune.DEFAULT_TABLE


@pytest.fixture
def clock():
    return VirtualClock()


@pytest.fixture
def host(clock, tmp_path):
    """Kestrune on a virtual clock, writing into a temporary folder."""
    Kestrune.reset()
    Kestrune.configure(clock=clock, output_dir=tmp_path / "out", seed=11)
    yield Kestrune
    Kestrune.reset()


def _free_display():
    for n in range(90, 200):
        if not (Path(f"/tmp/.X{n}-lock").exists()
                or Path(f"/tmp/.X11-unix/X{n}").exists()):
            return n
    raise RuntimeError("no free X display number")


@pytest.fixture(scope="session")
def display():
    """An X server for Tk: the one in $DISPLAY, else an Xvfb of our own."""
    if os.environ.get("DISPLAY"):
        yield os.environ["DISPLAY"]
        return
    xvfb = shutil.which("Xvfb")
    if xvfb is None:
        pytest.fail("the window tests need an X server: install Xvfb (Debian package xvfb)")
    n = _free_display()
    proc = subprocess.Popen([xvfb, f":{n}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    socket = Path(f"/tmp/.X11-unix/X{n}")
    deadline = time.monotonic() + 10
    while not socket.exists():
        if proc.poll() is not None or time.monotonic() > deadline:
            proc.kill()
            pytest.fail(f"Xvfb :{n} did not start")
        time.sleep(0.05)
    os.environ["DISPLAY"] = f":{n}"
    try:
        yield f":{n}"
    finally:
        del os.environ["DISPLAY"]
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
