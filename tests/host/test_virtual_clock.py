import math
import time

import pytest

from virtual_clock import VirtualClock


def test_time_stands_still_until_a_sleep_moves_it():
    clock = VirtualClock(start=1000.0)
    first = clock.time()
    time.sleep(0.05)                      # real time passing does not count
    assert clock.time() == first == 1000.0
    clock.sleep(2.5)
    assert clock.time() == 1002.5
    clock.sleep(0)
    assert clock.time() == 1002.5


def test_many_short_sleeps_add_up_exactly():
    clock = VirtualClock(start=1_700_000_000.0)
    for _ in range(1000):
        clock.sleep(0.01)
    for _ in range(3600):
        clock.sleep(0.8)
    assert clock.elapsed == 10.0 + 2880.0
    assert clock.time() == 1_700_000_000.0 + 2890.0


def test_hours_of_sleeping_take_no_real_time():
    clock = VirtualClock()
    started = time.monotonic()
    clock.sleep(5 * 3600)
    assert clock.elapsed == 18000.0
    assert time.monotonic() - started < 0.5


@pytest.mark.parametrize("seconds, error", [
    (-0.001, ValueError),
    (-5, ValueError),
    (math.nan, ValueError),
    (math.inf, OverflowError),
    ("1", TypeError),
    (None, TypeError),
    (True, TypeError),
])
def test_invalid_sleeps_are_refused_and_leave_the_clock_alone(seconds, error):
    clock = VirtualClock(start=50.0)
    with pytest.raises(error):
        clock.sleep(seconds)
    assert clock.time() == 50.0
