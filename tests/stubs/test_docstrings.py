"""The stubs' docstrings, which the API reference is built from: every
function of both modules says what it does and describes each of its
parameters, under its own name, in its signature's order."""

import ast
import inspect
import re

import pytest

from stub_files import STUBS, stub_functions, stub_tree

# An entry of a Google-style section: "    name: text" at the section's
# indentation; its further lines are indented deeper.
ENTRY = re.compile(r"^    (?P<name>\w+): (?P<text>\S.*)$")


def section(docstring, title):
    """{name: text} of the entries of the section `title` (e.g. "Args"),
    in their order; None when the docstring has no such section."""
    lines = inspect.cleandoc(docstring).splitlines()
    try:
        start = lines.index(f"{title}:") + 1
    except ValueError:
        return None
    entries = {}
    for line in lines[start:]:
        if line and not line.startswith(" "):
            break
        if match := ENTRY.match(line):
            entries[match["name"]] = match["text"]
    return entries


def parameter_names(arguments):
    return [argument.arg for argument in (*arguments.posonlyargs, *arguments.args, *arguments.kwonlyargs)]


FUNCTIONS = [(module, name) for module in sorted(STUBS) for name in stub_functions(module)]


def docstring_of(module, name):
    [node] = [node for node in stub_tree(module).body if isinstance(node, ast.FunctionDef) and node.name == name]
    return ast.get_docstring(node, clean=False)


@pytest.mark.parametrize(("module", "name"), FUNCTIONS)
def test_each_function_describes_each_parameter_by_name(module, name):
    docstring = docstring_of(module, name)
    assert docstring, f"{module}.{name} has no docstring"
    summary = inspect.cleandoc(docstring).splitlines()[0]
    assert summary.endswith("."), f"{module}.{name}: the first line is one sentence: {summary!r}"
    described = section(docstring, "Args")
    assert described is not None, f"{module}.{name} has no Args section"
    assert list(described) == parameter_names(stub_functions(module)[name]), (
        f"{module}.{name}: the Args section must name the parameters in the signature's order")
    assert section(docstring, "Returns") is not None, f"{module}.{name} does not say what it returns"


@pytest.mark.parametrize("module", sorted(STUBS))
def test_each_module_has_a_docstring(module):
    assert ast.get_docstring(stub_tree(module)), f"{module}'s stub has no module docstring"
