"""The frozen application's tests report how long its builds and runs took."""

import pytest

TIMINGS = pytest.StashKey[list]()


@pytest.fixture(scope="session")
def frozen_timings(pytestconfig):
    """A list of (what, seconds), shown at the end of the session."""
    return pytestconfig.stash.setdefault(TIMINGS, [])


def pytest_terminal_summary(terminalreporter, config):
    timings = config.stash.get(TIMINGS, [])
    if timings:
        terminalreporter.section("frozen application: times")
        for what, seconds in timings:
            terminalreporter.write_line(f"{what}: {seconds:.1f} s")
