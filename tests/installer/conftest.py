"""Installer test set-up.

Importing Add_strategy_Tarvel patches the index.html and scripts.js of its
unpack directory (sys._MEIPASS) or of its own directory. Installs are made
in fresh interpreters; this process imports the module only once, with an
empty unpack directory, to call its functions.
"""

import importlib.util
import shutil
from pathlib import Path

import pytest

# The host layer's own page: the strategy list, the other strategy's form
# and its toggle script, with the anchors the installer looks for.
from install_demo import UI_DIR as HOST_PAGE  # noqa: E402  (host/ is on sys.path)
MODULE = "Add_strategy_Tarvel"


@pytest.fixture(scope="session")
def installer_library():
    """The built module's file, found without importing it."""
    spec = importlib.util.find_spec(MODULE)
    assert spec is not None and spec.origin, f"{MODULE} is not built or not on sys.path"
    return Path(spec.origin)


@pytest.fixture
def host_page(tmp_path):
    """A fresh copy of the fixture host page (index.html, scripts.js)."""
    return Path(shutil.copytree(HOST_PAGE, tmp_path / "ui"))
