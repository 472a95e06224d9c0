"""Fixtures of the estimators' tests: scripted host modules on Tarvel, and
the plain-Python rendering of the estimators that Tarvel is held against."""

import sys
from pathlib import Path

import pytest

import Tarvel
from quick_runs import spins_of
from scripted_host import ScriptedWheel

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "plain"))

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


@pytest.fixture
def winning_sides(monkeypatch, reference):
    """Both renderings, each with Percentages winning every spin."""
    for namespace in (reference, Tarvel):
        monkeypatch.setattr(namespace, "Percentages", spins_of([5]))
    return reference, Tarvel
