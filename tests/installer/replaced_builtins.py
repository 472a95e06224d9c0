"""Built-ins that a host puts in place of print and open, for the installer
and for its plain renderings (tests/hardening/reference.py) alike: prints
that raise as they report, and an open that fails for one page. A fresh
interpreter that imports the installer imports this module too."""

import builtins
import os
import sys


class HostError(Exception):
    """An error of the host's own, outside the interpreter's kinds."""


def refusing_print(line):
    raise RuntimeError(f"print refused: {line}")


def print_failing_in_its_own_handler(line):
    try:
        raise OSError(f"the console is gone: {line}")
    except OSError as error:
        raise RuntimeError("print could not recover") from error


def print_raising_what_is_handled(line):
    # Nothing handled: raising None is itself an error (a TypeError).
    raise sys.exc_info()[1]


RAISING_PRINTS = {
    "refusing": refusing_print,
    "failing in its own handler": print_failing_in_its_own_handler,
    "raising what is handled": print_raising_what_is_handled,
}


def context_chain(error):
    """The error and the errors of its __context__: (type name, text) each."""
    links = []
    while error is not None and len(links) < 6:
        links.append((type(error).__name__, str(error)))
        error = error.__context__
    return links


class OpenFailingFor:
    """An open that raises HostError at the given openings of the page named
    `name` (counted from 0; None: at every one), and opens all else."""

    def __init__(self, name, openings=None):
        self.name = name
        self.openings = openings
        self.opened = 0
        self.real_open = builtins.open

    def __call__(self, file, *args, **kwargs):
        if os.path.basename(os.fspath(file)) == self.name:
            opening, self.opened = self.opened, self.opened + 1
            if self.openings is None or opening in self.openings:
                raise HostError(f"the host holds {self.name}")
        return self.real_open(file, *args, **kwargs)
