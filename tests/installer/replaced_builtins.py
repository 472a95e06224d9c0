"""Built-ins that a host puts in place of the interpreter's, for the
installer and for its plain renderings (tests/hardening/reference.py)
alike: an open that fails for one page. A fresh interpreter that imports
the installer imports this module too."""

import builtins
import os


class HostError(Exception):
    """An error of the host's own, outside the interpreter's kinds."""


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
