"""Every text the modules use is written once, in their names headers
(strategy/names.hpp, installer/names.hpp, common/names.hpp, and the texts
the installer installs, installer/ui_texts.hpp): no .cpp of the modules
writes a string literal, apart from the kinds listed here."""

import re
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]

# A literal is exempt when the statement that holds it is one of these:
EXEMPT_STATEMENTS = re.compile(
    # the interpreter's own messages and format strings, as the C API takes
    # them (a plain module would get these texts from the interpreter);
    r"PyErr_Format|PyErr_SetString|PyUnicode_FromFormat|snprintf"
    # names handed to the C API as char* (attributes of a module spec, the
    # __builtins__ key, a module to import);
    r"|PyObject_GetAttrString|PyDict_SetItemString|PyImport_ImportModule|copy_spec_attribute"
    # the compile-time descriptions of the module (its frame's name, its
    # imports, its functions' qualified names and parameters), from which
    # the signatures and traceback entries are made;
    r"|ModuleFrame|common::Import|EntryPoint|_parameters\[\]"
    # the compile-time checks' messages, which stop a build and never reach
    # the interpreter.
    r"|throw \"|static_assert")

# Pieces of the interpreter's own messages, chosen for a format above.
EXEMPT_PIECES = {("common/arguments.cpp", literal) for literal in ('"exactly"', '"at most"', '"at least"')}

# Comments, string literals and character literals, in the order they come.
TOKEN = re.compile(r"(//[^\n]*|/\*.*?\*/)|(\"(?:[^\"\\\\\n]|\\\\.)*\")|'(?:[^'\\\\\n]|\\\\.)*'", re.S)


def sources():
    for folder in ("strategy", "installer", "common"):
        for path in sorted((ROOT / folder).rglob("*.cpp")):
            yield path.relative_to(ROOT).as_posix()


def unexempt_literals(text):
    """The literals of a C++ source that no exemption covers, with their lines."""
    code = re.sub(r"^[ \t]*#[ \t]*include[^\n]*", "", text, flags=re.M)
    found = []
    statement_start = 0
    for token in TOKEN.finditer(code):
        comment, literal = token.group(1), token.group(2)
        if comment or not literal:
            continue
        before = code[:token.start()]
        statement_start = before.rfind(";") + 1
        statement = TOKEN.sub(lambda m: "" if m.group(1) else m.group(), code[statement_start:token.start()])
        if not EXEMPT_STATEMENTS.search(statement):
            found.append((code.count("\n", 0, token.start()) + 1, literal))
    return found


@pytest.mark.parametrize("name", list(sources()))
def test_a_source_writes_no_text_of_its_own(name):
    found = [(line, literal) for line, literal in unexempt_literals((ROOT / name).read_text(encoding="utf-8"))
             if (name, literal) not in EXEMPT_PIECES]
    assert not found, f"{name}: texts belong in the names header: {found}"


@pytest.mark.parametrize("code, kept", [
    ('return text("Won");', ['"Won"']),
    ('PyErr_Format(PyExc_TypeError, "%s() takes", name);', []),
    ('constexpr common::EntryPoint e{"Tarvel.f",\n    {"a", "b"}};', []),
    ('// print("not code")\nx = 1;', []),
    ('f(names::str_Won); g("Lost", 1);', ['"Lost"']),
])
def test_the_check_tells_texts_from_exempt_literals(code, kept):
    assert [literal for _, literal in unexempt_literals(code)] == kept
