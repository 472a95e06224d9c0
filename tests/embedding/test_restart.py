"""A host that finalizes its interpreter and starts a new one in the same
process (tests/embedding/restart.cpp): the modules belong to the first
interpreter, and the new one's imports are refused with the frame's
ImportError instead of handing back the finished interpreter's module."""

import os
import shutil
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

from install_demo import UI_DIR as HOST_PAGE

REFUSAL = "Interpreter change detected - this module can only be loaded into one interpreter per process."

FIRST = """
    import sys
    sys._MEIPASS = {page!r}
    import Tarvel, Add_strategy_Tarvel
    assert Tarvel.get_dozen(5) == 1
    assert Tarvel.Tarvel_Simulator(1, 10, 0, 4) == "yes"
    Add_strategy_Tarvel.add_code_after_line({note!r}, "\\nfirst\\n", "A")
"""

SECOND = """
    import sys
    sys._MEIPASS = {page!r}
    for attempt in range(2):
        for name in ("Tarvel", "Add_strategy_Tarvel"):
            try:
                module = __import__(name)
            except ImportError as error:
                assert str(error) == {refusal!r}, error
                assert name not in sys.modules
                print(name, "refused")
            else:
                raise AssertionError(
                    f"the new interpreter got {{module!r}}, whose namespace holds "
                    f"{{ {{key: value for key, value in vars(module).items() if not key.startswith('__')}} }}")
"""


def restart_program():
    name = "tarvel_restart.exe" if sys.platform == "win32" else "tarvel_restart"
    probe_dir = os.environ.get("TARVEL_PROBE_DIR")
    if not probe_dir:
        pytest.skip("TARVEL_PROBE_DIR names no folder of test-only programs (make probes builds them)")
    program = Path(probe_dir).resolve() / name
    assert program.is_file(), f"{program} is missing: TARVEL_TEST_PROBES=ON builds it with the probe module"
    return program


def test_the_interpreter_after_a_restart_is_refused_and_the_first_ones_objects_stay_untouched(tmp_path, installer):
    page = Path(shutil.copytree(HOST_PAGE, tmp_path / "ui"))
    note = tmp_path / "note.txt"
    note.write_text("A\nb\nc\nd\n")
    # The program's interpreters find the modules, the host layer and pyautogui where this one does.
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p), PYTHONHOME=sys.base_prefix)
    # On Windows the program finds the interpreter's DLL on PATH.
    env["PATH"] = os.pathsep.join([sys.base_prefix, env.get("PATH", "")])
    done = subprocess.run(
        [restart_program(),
         textwrap.dedent(FIRST.format(page=str(page), note=str(note))),
         textwrap.dedent(SECOND.format(page=str(page), refusal=REFUSAL))],
        capture_output=True, text=True, env=env, cwd=tmp_path, timeout=300,
    )
    assert done.returncode == 0, f"exit status {done.returncode}\n{done.stdout}\n{done.stderr}"
    steps = [line for line in done.stdout.splitlines() if line.startswith(("interpreter ", "Tarvel ", "Add_"))]
    assert steps == [
        "interpreter 1: ran, finalized",
        *["Tarvel refused", "Add_strategy_Tarvel refused"] * 2,
        "interpreter 2: ran, finalized",
    ], done.stdout
    assert note.read_text() == "A\nfirst\nb\nc\nd\n"
    patched = (page / "index.html").read_text()
    assert patched.count(installer.code1) == 1, "the first import patched the page once"
