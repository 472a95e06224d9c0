"""The installer's built-ins are its own, those of its execute step: a
caller whose frame has other builtins changes nothing of what it prints."""

import pytest

from module_texts import target_not_found


@pytest.mark.parametrize("frame_builtins", [lambda printed: {"print": printed.append}, lambda printed: {}])
def test_the_installer_prints_with_its_own_builtins(installer, tmp_path, capsys, frame_builtins):
    page = tmp_path / "index.html"
    page.write_text("<html>\n</html>\n")
    printed = []
    eval("add(str(page), 'code', 'no such anchor')",
         {"__builtins__": frame_builtins(printed), "add": installer.add_code_after_line, "page": page, "str": str})
    assert printed == []
    assert capsys.readouterr().out == target_not_found("no such anchor") + "\n"
    assert page.read_text() == "<html>\n</html>\n"
