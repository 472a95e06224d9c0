import pytest

import Percentages


@pytest.fixture(autouse=True)
def fresh_wheel():
    yield
    Percentages.seed()


def test_the_same_seed_gives_the_same_spins():
    Percentages.seed(2024)
    first = [Percentages.spin_wheel() for _ in range(1000)]
    Percentages.seed(2024)
    again = [Percentages.spin_wheel() for _ in range(1000)]
    Percentages.seed(2025)
    other = [Percentages.spin_wheel() for _ in range(1000)]
    assert first == again != other


def test_the_wheel_is_fair_over_its_37_pockets():
    Percentages.seed(7)
    n = 37 * 20000
    counts = [0] * 37
    for _ in range(n):
        counts[Percentages.spin_wheel()] += 1
    expected = n / 37
    chi_square = sum((c - expected) ** 2 / expected for c in counts)
    assert chi_square < 68.0            # 36 degrees of freedom, p = 0.001
    zeros = counts[0] / n
    assert abs(zeros - 1 / 37) < 0.002


def test_spins_are_plain_integers_from_0_to_36():
    spins = {Percentages.spin_wheel() for _ in range(20000)}
    assert spins == set(range(37))
    assert all(type(s) is int for s in spins)


def test_a_spin_runs_no_python_code():
    # The estimators call it millions of times: it must stay a C-level call
    # (what that costs is measured by make bench, not here).
    spin = Percentages.spin_wheel
    assert not hasattr(spin, "__code__") and not hasattr(getattr(spin, "__func__", None), "__code__")
    assert type(spin).__name__ == "method-wrapper" and spin.__name__ == "__next__"
