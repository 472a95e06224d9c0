"""The stub packages of both modules as the source tree holds them (CMake
installs each folder beside its module), read with ast."""

import ast
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
STUBS = {
    "Tarvel": ROOT / "strategy" / "Tarvel-stubs" / "__init__.pyi",
    "Add_strategy_Tarvel": ROOT / "installer" / "Add_strategy_Tarvel-stubs" / "__init__.pyi",
}
# Files for the type checker, never run.
CASES = Path(__file__).resolve().parent / "cases"


def stub_tree(module):
    return ast.parse(STUBS[module].read_text(encoding="utf-8"))


def stub_functions(module):
    """name -> its ast.arguments, in the stub's order."""
    return {node.name: node.args for node in stub_tree(module).body if isinstance(node, ast.FunctionDef)}


def stub_public_names(module):
    """Every name the stub declares in the module's namespace: functions,
    annotated variables and re-exported imports (`import os as os`); names
    with a leading underscore are the stub's own helpers."""
    names = set()
    for node in stub_tree(module).body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            names.add(node.target.id)
        elif isinstance(node, (ast.Import, ast.ImportFrom)):
            names.update(alias.asname for alias in node.names if alias.asname == alias.name.rpartition(".")[2])
    return {name for name in names if not name.startswith("_")}
