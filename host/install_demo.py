"""Installs the Tarvel strategy into a copy of the host's user interface.

The installer does its work when it is imported: it patches the
``index.html`` and ``scripts.js`` of the bundle's unpack directory
(``sys._MEIPASS``). Each install therefore runs in a fresh interpreter with
that attribute pointing at the copy, and the page in ``host/ui`` itself is
never touched.
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

UI_DIR = Path(__file__).resolve().parent / "ui"

_INSTALL = "import sys; sys._MEIPASS = sys.argv[1]; import Add_strategy_Tarvel"


def install_into(directory, python=sys.executable):
    """Imports Add_strategy_Tarvel in a fresh interpreter that finds the same
    modules as this one, with ``directory`` as its unpack directory. Returns
    the lines the installer printed (none when every step succeeded)."""
    directory = Path(directory).resolve()
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    done = subprocess.run(
        [python, "-c", _INSTALL, str(directory)],
        capture_output=True, text=True, env=env, cwd=directory, timeout=120,
    )
    if done.returncode != 0:
        raise RuntimeError(f"installing into {directory} failed:\n{done.stderr}")
    return done.stdout.splitlines()


def install_into_copy(dest_dir):
    """Copies host/ui to ``dest_dir`` (its index.html and scripts.js are
    replaced by fresh copies) and installs the strategy there. Returns the
    paths of the patched (index.html, scripts.js). Raises RuntimeError when
    the installer reported a failure."""
    dest = Path(dest_dir).resolve()
    shutil.copytree(UI_DIR, dest, dirs_exist_ok=True)
    messages = install_into(dest)
    if messages:
        raise RuntimeError("the installer reported:\n" + "\n".join(messages))
    return dest / "index.html", dest / "scripts.js"


if __name__ == "__main__":
    index_html, scripts_js = install_into_copy(sys.argv[1] if len(sys.argv) > 1 else "out/ui")
    print(f"Installed the Tarvel strategy into {index_html} and {scripts_js}")
    print(f"Open {index_html.as_uri()} in a browser to try it.")
