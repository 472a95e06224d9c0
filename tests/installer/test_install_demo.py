"""The demo's install helper: a patched copy of host/ui, host/ui untouched."""

import re

import pytest

import install_demo
from module_texts import installer_error


def test_install_into_copy_patches_the_copy_and_leaves_host_ui_alone(tmp_path, installer):
    before = {name: (install_demo.UI_DIR / name).read_bytes() for name in ("index.html", "scripts.js")}
    for _ in range(2):  # a second install starts again from fresh copies
        index_html, scripts_js = install_demo.install_into_copy(tmp_path / "demo")
        assert (index_html.parent, scripts_js.parent) == (tmp_path / "demo", tmp_path / "demo")
        html, js = index_html.read_text(), scripts_js.read_text()
        assert [html.count(installer.code1), html.count(installer.code2)] == [1, 1]
        assert [js.count(installer.code3), js.count(installer.code4)] == [1, 1]
    assert {name: (install_demo.UI_DIR / name).read_bytes() for name in before} == before


def test_install_into_copy_raises_what_the_installer_reported(tmp_path, monkeypatch):
    monkeypatch.setattr(install_demo, "UI_DIR", tmp_path / "no_page")
    (tmp_path / "no_page").mkdir()
    with pytest.raises(RuntimeError, match=re.escape("the installer reported:\n" + installer_error("[Errno 2]"))):
        install_demo.install_into_copy(tmp_path / "demo")
