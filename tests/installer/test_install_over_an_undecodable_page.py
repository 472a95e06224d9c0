"""A page the installer cannot decode: the check for text already there
counts it as not there, so each step runs and reports the decoding error
itself, the import succeeds and the files keep their bytes."""

import textwrap

from module_texts import INSTALLER_ERROR_START
from platform_text import undecodable_byte


def test_an_undecodable_page_is_reported_by_each_step_and_left_as_it_was(run_python, tmp_path):
    page = {name: b"head\n" + undecodable_byte() + b"\ntail\n" for name in ("index.html", "scripts.js")}
    for name, content in page.items():
        (tmp_path / name).write_bytes(content)
    done = run_python(textwrap.dedent(f"""
        import sys
        sys._MEIPASS = {str(tmp_path)!r}
        import Add_strategy_Tarvel
        print("imported")
    """))
    lines = done.stdout.splitlines()
    assert lines[-1] == "imported" and len(lines) == 5, lines
    assert all(line.startswith(INSTALLER_ERROR_START) and "can't decode byte" in line for line in lines[:4]), lines
    assert {name: (tmp_path / name).read_bytes() for name in page} == page
