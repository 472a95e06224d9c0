"""The API reference that `make docs` builds from the stubs, read in
Debian's chromium: every function of both modules under its own heading,
with a parameter table that names each of its parameters in the
signature's order; the host page with every call the module makes on the
host's modules; and pages that load nothing from outside the site."""

import ast
from pathlib import Path

import pytest
from selenium.webdriver.common.by import By

from chromium import headless_chromium
from stubs.stub_files import STUBS, stub_functions, stub_tree

SITE = Path(__file__).resolve().parents[2] / "build" / "docs"
MODULE_PAGES = {"Tarvel": "tarvel.html", "Add_strategy_Tarvel": "installer.html"}
PAGES = ["index.html", *MODULE_PAGES.values(), "host.html"]

# The parameter names of the table that follows a "Parameters:" title (the
# theme's script wraps each table in a scrolling box).
PARAMETER_CELLS = ("./div[contains(@class, 'doc-contents')]/p[span[normalize-space()='Parameters:']]"
                   "/following-sibling::*[1]//tbody/tr/td[1]/code")


@pytest.fixture(scope="module")
def browser():
    if not (SITE / "index.html").is_file():
        pytest.skip("build/docs holds no API reference: `make docs` builds it")
    driver = headless_chromium("the API reference", "--window-size=1280,1000")
    yield driver
    driver.quit()


def load(browser, page):
    browser.get((SITE / page).as_uri())
    errors = [entry for entry in browser.get_log("browser") if entry["level"] == "SEVERE"]
    assert errors == [], f"{page} must load without errors"
    return browser


def parameter_names(arguments):
    return [argument.arg for argument in (*arguments.posonlyargs, *arguments.args, *arguments.kwonlyargs)]


@pytest.mark.parametrize("module", sorted(STUBS))
def test_each_function_is_shown_with_a_table_of_its_parameters(browser, module):
    load(browser, MODULE_PAGES[module])
    shown = {}
    for heading in browser.find_elements(By.CSS_SELECTOR, f".doc-function > h2[id^='{module}.']"):
        assert heading.is_displayed(), heading.get_attribute("id")
        name = heading.get_attribute("id").removeprefix(f"{module}.")
        assert heading.find_element(By.CLASS_NAME, "doc-function-name").text == name
        function = heading.find_element(By.XPATH, "./..")
        signature = function.find_element(By.CLASS_NAME, "doc-signature").text
        parameters = [cell.text for cell in function.find_elements(By.XPATH, PARAMETER_CELLS)]
        assert all(f"{parameter}:" in signature for parameter in parameters), signature
        shown[name] = parameters
    expected = {name: parameter_names(arguments) for name, arguments in stub_functions(module).items()}
    assert shown == expected


def protocol_methods():
    """{protocol class: its methods} of the stub's host protocols."""
    return {node.name: [item.name for item in node.body if isinstance(item, ast.FunctionDef)]
            for node in stub_tree("Tarvel").body
            if isinstance(node, ast.ClassDef) and any(getattr(base, "id", None) == "Protocol" for base in node.bases)}


def test_the_host_page_shows_every_call_on_the_host_s_modules(browser):
    load(browser, "host.html")
    shown = {heading.get_attribute("id") for heading in browser.find_elements(By.CSS_SELECTOR, ".doc-function > [id]")}
    # The winning number's comparisons are what any number has: not a host call.
    expected = {f"Tarvel.{protocol}.{method}" for protocol, methods in protocol_methods().items()
                if protocol != "_WinningNumber" for method in methods}
    assert expected and shown == expected


def test_the_pages_are_linked_and_load_nothing_from_outside_the_site(browser):
    load(browser, "index.html")
    for page in PAGES:
        link = browser.find_element(By.CSS_SELECTOR, f".md-nav--primary .md-nav__list a.md-nav__link[href$='{page}']")
        assert link.is_displayed(), page
    for page in PAGES:
        load(browser, page)
        # What the page names (style sheets, scripts, images) and what it
        # fetched, from its markup or its scripts.
        named = browser.execute_script(
            "return [...document.querySelectorAll('link[href], script[src], img[src], iframe[src]')]"
            ".map(element => element.href || element.src)")
        fetched = browser.execute_script("return performance.getEntriesByType('resource').map(entry => entry.name)")
        assert named, page
        assert [url for url in named + fetched if not url.startswith("file://")] == [], page
