"""The installer's module body, run by importing the module in a fresh
interpreter: its globals and texts, where it looks for the host's files,
the four insertions into the fixture page, and the frame's rules."""

import builtins
import json
import re
import shutil
import sys
import textwrap
from pathlib import Path
from types import SimpleNamespace

import pytest

from install_demo import UI_DIR as HOST_PAGE
from interpreters import second_interpreter_refused
from module_functions import INSTALLER_FUNCTIONS
from module_texts import installer_error, target_not_found
from option_codes import OPTION_CODES
from replaced_builtins import RAISING_PRINTS, OpenFailingFor, context_chain

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "hardening"))

import reference  # noqa: E402


# ---- the texts, from the module itself --------------------------------------------
# The anchors are the host page's lines (host/ui) that the texts go after.

ENTRY_ANCHOR = '<option value="Zephrine">Zephrine</option> '
FORM_ANCHOR = " " * 40 + ('<input type="number" id="vostrand_center_input" name="vostrand_center" '
                          'placeholder="Your lucky number" min="1" max="36">')
CALL_ANCHOR = "toggleQuenlowOptions();"
FUNCTION_ANCHOR = 'quilletInput.value = "";'

TEXTS = ["code1", "code2", "code3", "code4"]
GLOBALS = ["os", "sys", *INSTALLER_FUNCTIONS, *TEXTS, "base_path", "file_path_html", "file_path_js"]


def test_globals_are_bound_in_order_and_the_texts_are_whole_lines(installer):
    import os
    assert [name for name in vars(installer) if not name.startswith("__")] == GLOBALS
    assert installer.os is os and installer.sys is sys
    for name in TEXTS:
        text = getattr(installer, name)
        assert type(text) is str and text.startswith("\n") and text.endswith("\n"), name
    for name in INSTALLER_FUNCTIONS:
        function = getattr(installer, name)
        assert (function.__name__, function.__module__, function.__self__) == (name, "Add_strategy_Tarvel", None)


def test_the_option_form_offers_each_option_code_after_its_prompt(installer):
    values = re.findall(r'<option value="([^"]*)"', installer.code2)
    assert values == ["", *OPTION_CODES]


# ---- the fixture page, patched ------------------------------------------------------

HTML = (HOST_PAGE / "index.html").read_text()
JS = (HOST_PAGE / "scripts.js").read_text()
ENTRY_LINE = " " * 44 + ENTRY_ANCHOR + "\n"
CONTAINER_END = " " * 36 + "</div>\n"
CALL_LINE = " " * 4 + CALL_ANCHOR + "\n"
FUNCTION_END = " " * 12 + FUNCTION_ANCHOR + "\n" + " " * 8 + "}\n" + " " * 4 + "});\n" + "}\n"


def once(page, old, new):
    assert page.count(old) == 1, f"the fixture page must hold {old!r} once"
    return page.replace(old, new)


def patched_html(texts, html=HTML, entry=True):
    """`html` with the installer's entry and form where the plain steps put them."""
    if entry:
        html = once(html, ENTRY_LINE, ENTRY_LINE[:-1] + texts.code1)
    return once(html, FORM_ANCHOR + "\n" + CONTAINER_END,
                FORM_ANCHOR + "\n" + CONTAINER_END + texts.code2 + CONTAINER_END)


@pytest.fixture(scope="module")
def patched(installer):
    """The fixture page and script as the installer leaves them, and its four
    steps by the plain rendering (operation, file, text, anchor)."""
    return SimpleNamespace(
        html=patched_html(installer),
        js=once(once(JS, CALL_LINE, CALL_LINE[:-1] + installer.code3),
                FUNCTION_END, FUNCTION_END + installer.code4 + FUNCTION_END.split("\n", 1)[1]),
        steps=[
            ("add_code_after_line", "index.html", installer.code1, ENTRY_ANCHOR),
            ("add_code_after_two_lines", "index.html", installer.code2, FORM_ANCHOR),
            ("add_code_after_line", "scripts.js", installer.code3, CALL_ANCHOR),
            ("add_code_after_three_lines", "scripts.js", installer.code4, FUNCTION_ANCHOR),
        ])


def assert_patched(directory, patched, html=None):
    assert (directory / "index.html").read_text() == (html or patched.html)
    assert (directory / "scripts.js").read_text() == patched.js


def assert_pristine(directory):
    assert (directory / "index.html").read_bytes() == (HOST_PAGE / "index.html").read_bytes()
    assert (directory / "scripts.js").read_bytes() == (HOST_PAGE / "scripts.js").read_bytes()


REPORT = "import Add_strategy_Tarvel as m; print(m.__file__); print(m.base_path)"


def import_with_unpack_dir(run_python, directory, code=REPORT):
    """Runs `code` in a fresh interpreter whose sys._MEIPASS is `directory`."""
    return run_python(f"import sys; sys._MEIPASS = {str(directory)!r}\n{textwrap.dedent(code)}")


@pytest.fixture
def module_dir(tmp_path, installer_library):
    """A directory that holds a copy of the built module and of the host page."""
    directory = shutil.copytree(HOST_PAGE, tmp_path / "module_dir")
    shutil.copy2(installer_library, directory)
    return directory


def test_without_unpack_dir_the_files_beside_the_module_are_patched(run_python, module_dir, patched):
    done = run_python(REPORT, path=[module_dir])
    own_file, base_path = done.stdout.splitlines()
    assert own_file.startswith(str(module_dir)) and base_path == str(module_dir)
    assert_patched(module_dir, patched)


def test_with_unpack_dir_only_the_files_there_are_patched(run_python, module_dir, host_page, patched):
    done = run_python(f"import sys; sys._MEIPASS = {str(host_page)!r}\n{REPORT}", path=[module_dir])
    own_file, base_path = done.stdout.splitlines()
    assert own_file.startswith(str(module_dir)) and base_path == str(host_page)
    assert_patched(host_page, patched)
    assert_pristine(module_dir)


def test_missing_files_are_reported_by_each_step_and_the_import_succeeds(run_python, tmp_path):
    empty = tmp_path / "empty"
    empty.mkdir()
    done = import_with_unpack_dir(run_python, empty, "import Add_strategy_Tarvel\nprint('imported')")
    html, js = empty / "index.html", empty / "scripts.js"
    assert done.stdout.splitlines() == [
        installer_error(f"[Errno 2] No such file or directory: {str(html)!r}"),
        installer_error(f"[Errno 2] No such file or directory: {str(html)!r}"),
        installer_error(f"[Errno 2] No such file or directory: {str(js)!r}"),
        installer_error(f"[Errno 2] No such file or directory: {str(js)!r}"),
        "imported",
    ]
    assert list(empty.iterdir()) == []


def test_a_page_without_the_entry_anchor_gets_the_form_but_no_entry(run_python, host_page, installer, patched):
    html = once(HTML, ENTRY_LINE, ENTRY_LINE.replace("</option> ", "</option>"))
    (host_page / "index.html").write_text(html)
    done = import_with_unpack_dir(run_python, host_page, "import Add_strategy_Tarvel")
    assert done.stdout == target_not_found(ENTRY_ANCHOR) + "\n"
    assert_patched(host_page, patched, html=patched_html(installer, html, entry=False))


def test_a_page_with_crlf_endings_comes_back_with_the_platforms_separator(run_python, host_page, patched):
    import os
    for name in ("index.html", "scripts.js"):
        (host_page / name).write_bytes((HOST_PAGE / name).read_bytes().replace(b"\n", b"\r\n"))
    done = import_with_unpack_dir(run_python, host_page, "import Add_strategy_Tarvel")
    assert done.stdout == ""
    for name, text in (("index.html", patched.html), ("scripts.js", patched.js)):
        assert (host_page / name).read_bytes() == text.replace("\n", os.linesep).encode()


def test_installing_again_in_a_new_process_changes_nothing(run_python, host_page, patched):
    for _ in range(2):
        done = import_with_unpack_dir(run_python, host_page, "import Add_strategy_Tarvel")
        assert done.stdout == ""
        assert_patched(host_page, patched)


def test_installing_again_adds_only_what_is_missing(run_python, host_page, patched):
    (host_page / "index.html").write_text(patched.html)
    import_with_unpack_dir(run_python, host_page, "import Add_strategy_Tarvel")
    assert_patched(host_page, patched)


# ---- a check that fails, and an error raised while reporting ---------------------------


def install_by_reference(patched, directory, printed, failing_open=None):
    with pytest.MonkeyPatch.context() as mp:
        if failing_open:
            mp.setattr(builtins, "open", OpenFailingFor(*failing_open))
        for operation, name, code, anchor in patched.steps:
            reference.install_step(getattr(reference, operation), str(directory / name), code, anchor, printed)


def import_replacing_builtins(run_python, directory, failing_open=None, print_kind=None):
    """Imports the installer over `directory` in a fresh interpreter with the
    given open and print in place; answers its printed lines and what the
    import raised (its context chain), or "imported"."""
    done = import_with_unpack_dir(run_python, directory, f"""
        import builtins, json
        from replaced_builtins import RAISING_PRINTS, OpenFailingFor, context_chain
        write = sys.stdout.write
        if {failing_open!r}:
            builtins.open = OpenFailingFor(*{failing_open!r})
        if {print_kind!r}:
            builtins.print = RAISING_PRINTS[{print_kind!r}]
        try:
            import Add_strategy_Tarvel
        except Exception as error:
            outcome = context_chain(error)
        else:
            outcome = "imported"
        write(json.dumps(outcome) + "\\n")
    """)
    *printed, outcome = done.stdout.splitlines()
    return printed, json.loads(outcome)


def page_files(directory):
    return {name: (directory / name).read_text() for name in ("index.html", "scripts.js")}


@pytest.mark.parametrize("openings", [None, [0]], ids=["at every opening", "for the first step's check"])
@pytest.mark.parametrize("page", ["index.html", "scripts.js"])
def test_a_check_that_the_hosts_open_fails_is_reported_and_its_step_left_out(
        run_python, tmp_path, host_page, patched, page, openings):
    expected = Path(shutil.copytree(HOST_PAGE, tmp_path / "expected"))
    expected_printed = []
    install_by_reference(patched, expected, expected_printed, (page, openings))

    printed, outcome = import_replacing_builtins(run_python, host_page, (page, openings))

    assert outcome == "imported"
    assert printed == expected_printed and installer_error(f"the host holds {page}") in printed
    assert page_files(host_page) == page_files(expected)
    other = "scripts.js" if page == "index.html" else "index.html"
    assert page_files(host_page)[other] == {"index.html": patched.html, "scripts.js": patched.js}[other]
    # Installing again completes the install, and puts in nothing twice.
    assert import_replacing_builtins(run_python, host_page) == ([], "imported")
    assert_patched(host_page, patched)


@pytest.mark.parametrize("print_kind", RAISING_PRINTS)
@pytest.mark.parametrize("report", ["a step's", "a failed check's"])
def test_an_error_raised_while_reporting_at_import_keeps_the_reported_one_as_its_context(
        run_python, tmp_path, host_page, patched, report, print_kind):
    if report == "a step's":  # of a missing page
        directory, failing_open = tmp_path / "empty", None
        directory.mkdir()
    else:
        directory, failing_open = host_page, ("index.html", None)
    # Both fail before anything is written: the same files serve both.
    with pytest.raises(Exception) as expected:
        install_by_reference(patched, directory, SimpleNamespace(append=RAISING_PRINTS[print_kind]), failing_open)

    printed, outcome = import_replacing_builtins(run_python, directory, failing_open, print_kind)

    assert printed == []
    assert [tuple(link) for link in outcome] == context_chain(expected.value)


# ---- the frame ----------------------------------------------------------------------


def test_a_later_import_gives_the_loaded_module_without_running_the_body_again(run_python, tmp_path):
    done = import_with_unpack_dir(run_python, tmp_path, """
        import importlib
        import Add_strategy_Tarvel as first
        print("loaded")
        import Add_strategy_Tarvel
        assert Add_strategy_Tarvel is first and importlib.reload(first) is first
        del sys.modules["Add_strategy_Tarvel"]
        import Add_strategy_Tarvel
        assert Add_strategy_Tarvel is first and sys.modules["Add_strategy_Tarvel"] is first
    """)
    lines = done.stdout.splitlines()
    assert len(lines) == 5 and lines[-1] == "loaded", "the body runs once: four messages, then nothing"


def test_a_second_interpreter_is_refused_before_the_body_runs(run_python, host_page):
    pytest.importorskip("_xxsubinterpreters")
    empty = host_page.parent / "empty"
    empty.mkdir()
    import_with_unpack_dir(run_python, empty, second_interpreter_refused(
        f"import sys; sys._MEIPASS = {str(host_page)!r}; import Add_strategy_Tarvel", "import Add_strategy_Tarvel"))
    assert_pristine(host_page)


def test_only_a_missing_unpack_dir_selects_the_module_directory(run_python, host_page, patched):
    # Any other failure of the look-up ends the import, which the next one retries.
    done = run_python(f"""
        import sys, traceback
        real_sys = sys
        class Bundle:
            @property
            def _MEIPASS(self):
                raise PermissionError("unpack directory unreadable")
        sys.modules["sys"] = Bundle()
        try:
            import Add_strategy_Tarvel
        except PermissionError as error:
            print([entry.name for entry in traceback.extract_tb(error.__traceback__)])
        finally:
            real_sys.modules["sys"] = real_sys
        assert "Add_strategy_Tarvel" not in sys.modules
        sys._MEIPASS = {str(host_page)!r}
        import Add_strategy_Tarvel
        print(Add_strategy_Tarvel.base_path)
    """)
    entries, base_path = done.stdout.splitlines()
    assert "'init Add_strategy_Tarvel'" in entries
    assert base_path == str(host_page)
    assert_patched(host_page, patched)
