"""PyInstaller's hooks for Tarvel and Add_strategy_Tarvel.

Both modules import what they need from C, when they execute, where
PyInstaller's analysis of a host's code cannot see it: a host frozen without
these hooks leaves those modules out and fails at start. PyInstaller finds
this folder through the pyinstaller40 entry point (pyproject.toml), so a host
that freezes the modules names nothing itself. tests/packaging holds each
hook's list against the imports in the modules' sources.
"""

import os


def get_hook_dirs():
    return [os.path.dirname(__file__)]
