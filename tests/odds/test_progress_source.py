"""The host's wheel counts what it hands out and reports each block it
draws: what the odds command's progress bar and spin rate read."""

import pytest

import Percentages


@pytest.fixture
def wheel():
    yield Percentages
    Percentages.watch(None)
    Percentages.seed()


def test_the_wheel_counts_its_numbers_and_reports_each_block(wheel):
    seen = []
    assert wheel.watch(seen.append) is None
    wheel.seed(5)
    numbers = [wheel.spin_wheel() for _ in range(150_000)]
    assert wheel.spins() == 150_000
    # One report a block, with the count handed out before it: every number
    # of the earlier blocks, and no more than the numbers taken.
    assert seen[0] == 0 and len(seen) == 3
    assert seen == sorted(seen) and seen[-1] < 150_000 < seen[-1] + 2 * (seen[1] - seen[0])
    # Watching changes no number.
    wheel.watch(None)
    wheel.seed(5)
    assert [wheel.spin_wheel() for _ in range(150_000)] == numbers
    assert len(seen) == 3


def test_what_the_watcher_raises_ends_the_spins_until_the_next_seed(wheel):
    def stop(drawn):
        if drawn:
            raise KeyboardInterrupt

    wheel.seed(1)
    wheel.watch(stop)
    with pytest.raises(KeyboardInterrupt):
        while True:
            wheel.spin_wheel()
    with pytest.raises(StopIteration):
        wheel.spin_wheel()
    wheel.watch(None)
    wheel.seed(1)
    assert 0 <= wheel.spin_wheel() < 37 and wheel.spins() == 1
