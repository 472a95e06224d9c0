"""The PyInstaller hooks that the wheels ship (_tarvel_pyinstaller) against
what the modules import from C, read from their sources: a module imported
there and missing from its hook is left out of a frozen host, which then
fails at start (tests/frozen shows it on a real one-file build)."""

import importlib.util
import os
import re
import runpy
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
HOOKS = ROOT / "_tarvel_pyinstaller"
# module: (its folder, the file of its module frame)
MODULES = {"Tarvel": ("strategy", "tarvel_module.cpp"), "Add_strategy_Tarvel": ("installer", "installer_module.cpp")}
# The frame imports its module's table through these calls, with the names
# as objects; every other import in the sources names its module literally.
FRAME = ROOT / "common" / "module_frame.cpp"
IMPORT_CALL = re.compile(r"\bPyImport_Import\w*\(")
LITERAL_IMPORT = re.compile(r'\bPyImport_ImportModule\("([\w.]+)"\)')


def sources(folder):
    return sorted(path for pattern in ("*.cpp", "*.hpp") for path in (ROOT / folder).rglob(pattern))


NAME = re.compile(r'inline Name (\w+)\{"([^"]*)"\}')


def name_texts(folder):
    """{identifier: text} of the Names a module's code can write as names::X."""
    common = dict(NAME.findall((ROOT / "common" / "names.hpp").read_text(encoding="utf-8")))
    own = (ROOT / folder / "names.hpp").read_text(encoding="utf-8")
    texts = dict(NAME.findall(own))
    texts.update({name: common[name] for name in re.findall(r"using common::names::(\w+);", own)})
    return texts


def import_table(folder, frame_file):
    """The modules of a frame file's `constexpr common::Import imports[]`."""
    text = (ROOT / folder / frame_file).read_text(encoding="utf-8")
    [table] = re.findall(r"constexpr common::Import imports\[\] = \{\n(.*?)\n\};", text, re.S)
    entries = re.findall(r'\{names::(\w+)(?:, "([\w.]+)")?\}', table)
    assert len(entries) == len(table.strip().splitlines()), f"an entry of {frame_file}'s table not read:\n{table}"
    texts = name_texts(folder)
    return {from_module or texts[name] for name, from_module in entries}


def c_imports(module):
    folder, frame_file = MODULES[module]
    found = import_table(folder, frame_file)
    for path in sources(folder) + sources("common"):
        text = path.read_text(encoding="utf-8")
        literal = LITERAL_IMPORT.findall(text)
        if path != FRAME:
            assert len(IMPORT_CALL.findall(text)) == len(literal), f"{path}: an import whose module is not a literal"
        found.update(literal)
    return found


@pytest.mark.parametrize("module", MODULES)
def test_each_hook_lists_what_its_module_imports_from_c(module):
    hidden = runpy.run_path(str(HOOKS / f"hook-{module}.py"))["hiddenimports"]
    assert len(hidden) == len(set(hidden))
    # nt exists on Windows only, and is imported there only.
    assert set(hidden) == c_imports(module) - (set() if os.name == "nt" else {"nt"})


def test_the_hook_folder_named_by_the_entry_point_holds_both_hooks():
    spec = importlib.util.spec_from_file_location("_tarvel_pyinstaller", HOOKS / "__init__.py")
    package = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(package)
    [folder] = package.get_hook_dirs()
    assert {path.name for path in Path(folder).glob("hook-*.py")} == {f"hook-{module}.py" for module in MODULES}
