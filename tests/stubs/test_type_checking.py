"""mypy and pyright with the installed stubs, as a host developer runs them:
each misuse of cases/misuse.py is reported at its own line, and the calls,
results and stand-ins of cases/correct_use.py pass strict checking."""

import re

from stub_files import CASES

# `# E: code`, or `# E: code [mypy]` for a misuse that pyright lets pass.
MARK = re.compile(r"#\s*E:\s*(?P<code>[a-z-]+)(?P<mypy_only>\s+\[mypy\])?\s*$")


def marks(path):
    lines = path.read_text(encoding="utf-8").splitlines()
    return [(number, m) for number, line in enumerate(lines, 1) if (m := MARK.search(line))]


def expected_errors(name, path):
    """{(file, line, code)} of the lines marked `# E: code`."""
    return {(name, number, m["code"]) for number, m in marks(path)}


def test_each_misuse_is_reported_at_its_line(mypy):
    expected = expected_errors("misuse.py", CASES / "misuse.py")
    assert expected, "no line is marked"
    errors, output = mypy("misuse.py")
    assert errors == expected, output


def test_correct_use_reports_nothing(mypy):
    errors, output = mypy("correct_use.py")
    assert errors == set(), output


# pyright names its rules differently from mypy's codes: the lines count.
def test_pyright_reports_each_misuse_at_its_line(pyright):
    expected = {("misuse.py", number) for number, m in marks(CASES / "misuse.py") if not m["mypy_only"]}
    assert expected, "no line is marked for pyright"
    errors, output = pyright("misuse.py")
    assert errors == expected, output


def test_pyright_passes_the_correct_use(pyright):
    errors, output = pyright("correct_use.py")
    assert errors == set(), output
