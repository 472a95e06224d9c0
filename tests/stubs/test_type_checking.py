"""mypy with the installed stubs, as a host developer runs it: each misuse of
cases/misuse.py is reported at its own line, and the calls, results and
stand-ins of cases/correct_use.py pass --strict."""

import re

from stub_files import CASES

MARK = re.compile(r"#\s*E:\s*(?P<code>[a-z-]+)\s*$")


def expected_errors(name, path):
    """{(file, line, code)} of the lines marked `# E: code`."""
    lines = path.read_text(encoding="utf-8").splitlines()
    return {(name, number, m["code"]) for number, line in enumerate(lines, 1) if (m := MARK.search(line))}


def test_each_misuse_is_reported_at_its_line(mypy):
    expected = expected_errors("misuse.py", CASES / "misuse.py")
    assert expected, "no line is marked"
    errors, output = mypy("misuse.py")
    assert errors == expected, output


def test_correct_use_reports_nothing(mypy):
    errors, output = mypy("correct_use.py")
    assert errors == set(), output
