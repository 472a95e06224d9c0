"""Fixtures of the estimators' tests: scripted host modules on Tarvel, and
the plain-Python rendering of the estimators that Tarvel is held against."""

import sys
from pathlib import Path

import pytest

import Tarvel
from scripted_host import ScriptedWheel

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "bench"))

import reference_estimators  # noqa: E402


@pytest.fixture
def wheel(monkeypatch):
    """wheel(numbers): puts a ScriptedWheel in Tarvel's namespace."""

    def install(numbers):
        scripted = ScriptedWheel(numbers)
        monkeypatch.setattr(Tarvel, "Percentages", scripted.module)
        return scripted

    return install


@pytest.fixture
def reference(monkeypatch):
    """The plain-Python estimators; their host modules are restored after."""
    for name in ("Percentages", "Kestrune"):
        monkeypatch.setattr(reference_estimators, name, getattr(reference_estimators, name))
    return reference_estimators
