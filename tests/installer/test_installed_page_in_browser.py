"""The fixture host page, patched by the installer, driven in headless
Chromium: the strategy's entry, its option list and the toggle script."""

import shutil
from urllib.parse import parse_qs, urlsplit

import pytest

from install_demo import UI_DIR as HOST_PAGE
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

from chromium import headless_chromium
from install_demo import install_into
from option_codes import OPTION_CODES



@pytest.fixture(scope="module")
def browser():
    driver = headless_chromium("the installed page")
    yield driver
    driver.quit()


def installed_copy(directory, times=1):
    shutil.copytree(HOST_PAGE, directory)
    for _ in range(times):
        assert install_into(directory) == [], "every step must succeed on the fixture page"
    return directory / "index.html"


@pytest.fixture(scope="module")
def installed_page(tmp_path_factory):
    return installed_copy(tmp_path_factory.mktemp("installed") / "ui")


def load(browser, page):
    browser.get(page.as_uri())
    errors = [entry for entry in browser.get_log("browser") if entry["level"] == "SEVERE"]
    assert errors == [], "the patched page must load without script errors"
    return browser


def strategy(browser):
    return Select(browser.find_element(By.ID, "option_menu_strategy"))


def element(browser, element_id):
    return browser.find_element(By.ID, element_id)


def test_the_strategy_list_offers_tarvel_after_the_anchor_entry(browser, installed_page):
    options = strategy(load(browser, installed_page)).options
    assert [(o.get_attribute("value"), o.text) for o in options[1:]] == [
        ("Zephrine", "Zephrine"), ("Tarvel", "Tarvel"), ("Quenlow", "Quenlow"), ("Vostrand", "Vostrand")]


def test_the_option_list_starts_hidden_on_its_disabled_prompt(browser, installed_page):
    load(browser, installed_page)
    assert not element(browser, "Tarvel_container").is_displayed()
    options_list = Select(element(browser, "options_Tarvel"))
    prompt = options_list.first_selected_option
    assert (prompt.get_attribute("textContent"), prompt.get_attribute("value"), prompt.get_attribute("disabled")) == (
        "Select an option:", "", "true")
    assert [o.get_attribute("value") for o in options_list.options] == ["", *OPTION_CODES]
    assert element(browser, "options_Tarvel").get_attribute("name") == "options_Tarvel"
    assert element(browser, "options_Tarvel").get_attribute("required") is None


def test_choosing_tarvel_shows_its_options_and_requires_a_choice(browser, installed_page):
    load(browser, installed_page)
    strategy(browser).select_by_value("Tarvel")
    assert element(browser, "Tarvel_container").is_displayed()
    assert element(browser, "options_Tarvel").get_attribute("required") == "true"
    assert not element(browser, "pause_options_Tarvel").is_displayed(), "nothing shows the pause row"
    assert browser.execute_script("return document.getElementById('options_Tarvel').validity.valueMissing")

    # The submit event fires only for a form that passed validation.
    browser.execute_script("""
        window.submitted = false;
        document.getElementById('settings_form').addEventListener('submit', function(event) {
            window.submitted = true;
            event.preventDefault();
        });""")
    element(browser, "start_button").click()
    assert browser.execute_script("return window.submitted") is False, "the form must not submit without a choice"


def test_choosing_another_strategy_hides_the_options_and_lifts_the_requirement(browser, installed_page):
    load(browser, installed_page)
    strategy(browser).select_by_value("Tarvel")
    strategy(browser).select_by_value("Quenlow")
    assert not element(browser, "Tarvel_container").is_displayed()
    assert element(browser, "options_Tarvel").get_attribute("required") is None
    assert element(browser, "Quenlow_container").is_displayed(), "the other strategy's toggle still works"
    assert browser.execute_script("return document.getElementById('settings_form').checkValidity()")


@pytest.mark.parametrize("code", OPTION_CODES)
def test_each_entry_submits_its_code_under_options_Tarvel(browser, installed_page, code):
    load(browser, installed_page)
    strategy(browser).select_by_value("Tarvel")
    Select(element(browser, "options_Tarvel")).select_by_value(code)
    element(browser, "start_button").click()
    WebDriverWait(browser, 10).until(lambda driver: "/submitted.html" in driver.current_url)
    submitted = urlsplit(browser.current_url)
    fields = parse_qs(submitted.query)
    assert fields["strategy"] == ["Tarvel"] and fields["options_Tarvel"] == [code]


def test_installing_twice_leaves_no_duplicated_element_id(browser, tmp_path):
    page = installed_copy(tmp_path / "ui", times=2)
    load(browser, page)
    ids = browser.execute_script("return [...document.querySelectorAll('[id]')].map(e => e.id)")
    assert "Tarvel_container" in ids
    assert sorted(i for i in set(ids) if ids.count(i) > 1) == []
    assert [o.get_attribute("value") for o in strategy(browser).options].count("Tarvel") == 1
    strategy(browser).select_by_value("Tarvel")
    assert element(browser, "Tarvel_container").is_displayed()
