import sys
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
