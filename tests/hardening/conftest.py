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
