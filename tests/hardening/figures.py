"""Figures the hardening tests measure, shown at the end of the test run
(see conftest.py) and quoted in RELIABILITY.md."""

FIGURES = []


def record_figure(label, value, detail=""):
    FIGURES.append((label, value, detail))
