"""The hardening tests' figures, printed after the run's summary."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))

from figures import FIGURES  # noqa: E402


def pytest_terminal_summary(terminalreporter):
    if not FIGURES:
        return
    terminalreporter.section("hardening figures")
    for label, value, detail in FIGURES:
        terminalreporter.write_line(f"{label}: {value}" + (f" ({detail})" if detail else ""))


import importlib  # noqa: E402

import pytest  # noqa: E402


@pytest.fixture(scope="session")
def installer(tmp_path_factory):
    """Add_strategy_Tarvel in this process; its body, run on import, found no
    files to patch (or had run already for the installer's own tests)."""
    if "Add_strategy_Tarvel" not in sys.modules:
        sys._MEIPASS = str(tmp_path_factory.mktemp("empty_unpack_dir"))
        try:
            importlib.import_module("Add_strategy_Tarvel")
        finally:
            del sys._MEIPASS
    return sys.modules["Add_strategy_Tarvel"]
