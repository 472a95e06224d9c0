"""Figures the hardening tests measure, shown at the end of the test run
(see conftest.py) and quoted in RELIABILITY.md; and how much work the tests
may do (a sanitizer build runs everything several times slower)."""

import os

SANITIZED = os.environ.get("TARVEL_SANITIZED") == "1"

FIGURES = []


def record_figure(label, value, detail=""):
    FIGURES.append((label, value, detail))
