"""Debian's chromium, driven headless through its chromedriver: how the
tests that read a page in a browser start it."""

import os
from pathlib import Path

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

CHROMIUM = Path("/usr/bin/chromium")
CHROMEDRIVER = Path("/usr/bin/chromedriver")


def headless_chromium(subject, *arguments):
    """A driver of a headless chromium that logs the pages' console, with
    `arguments` added to its command line; skips, naming `subject`, where
    there is none to start. The caller quits it."""
    if os.name != "posix":
        pytest.skip(f"{subject} is read in Debian's chromium, a Linux program that a Windows interpreter cannot drive")
    if not (CHROMIUM.exists() and CHROMEDRIVER.exists()):
        pytest.skip("Debian's chromium and chromium-driver are not installed (make test installs them)")
    options = Options()
    options.binary_location = str(CHROMIUM)
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", *arguments):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    # The browser is not ours to sanitize: a sanitizer runtime preloaded for
    # the interpreter (make test-asan) must not reach it.
    env = {name: value for name, value in os.environ.items() if name != "LD_PRELOAD"}
    return webdriver.Chrome(service=Service(str(CHROMEDRIVER), env=env), options=options)
