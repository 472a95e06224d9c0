"""The amount arithmetic rounds exactly as the interpreter's round(x, 2)."""

import math
import random
import struct
from decimal import Decimal
from fractions import Fraction

import pytest
from hypothesis import given, settings, strategies as st

probe = pytest.importorskip("_tarvel_probe")


def same_float(a, b):
    return (math.isnan(a) and math.isnan(b)) or struct.pack("<d", a) == struct.pack("<d", b)


def random_doubles(count, rng):
    """Doubles of every kind: uniform bit patterns, plain amounts, and ties
    (k + 1/2 hundredths) with their neighbours."""
    values = []
    for _ in range(count // 4):
        values.append(struct.unpack("<d", rng.getrandbits(64).to_bytes(8, "little"))[0])
        values.append(rng.uniform(-1e6, 1e6))
        tie = (rng.randrange(-10**9, 10**9) + 0.5) / 100
        values.append(tie)
        values.append(math.nextafter(tie, math.inf if rng.random() < 0.5 else -math.inf))
    return values


def test_fast_rounding_matches_the_interpreter_on_millions_of_doubles():
    rng = random.Random(20261216)
    for _ in range(10):
        values = random_doubles(200_000, rng)
        expected = [round(x, 2) for x in values]
        for x, mine, theirs in zip(values, probe.round2_floats(values), expected, strict=True):
            assert same_float(mine, theirs), (x, mine, theirs)


@pytest.mark.parametrize("x", [
    2.675, 0.125, 0.375, -0.125, 1.005, 100.456, -0.001, -0.0, 0.0, 5e-324, 0.005, 0.015,
    2.0**46 - 0.25, 2.0**46, 9.007e13, 2.0**53 + 2, 1e300, -1e300, math.inf, -math.inf, math.nan,
])
def test_fast_rounding_matches_the_interpreter_at_the_edges(x):
    assert same_float(probe.round2(x), round(x, 2))
    assert type(probe.round2(x)) is float


@settings(max_examples=2000)
@given(st.floats(allow_nan=True, allow_infinity=True))
def test_float_rounding_is_the_interpreter_s(x):
    assert same_float(probe.round2(x), round(x, 2))


@pytest.mark.parametrize("x", [7, -3, 10**40, True, False, Decimal("2.675"), Decimal("-0.125"),
                               Fraction(1, 8), Fraction(-7, 3)])
def test_other_numbers_round_through_their_own_protocol(x):
    mine, theirs = probe.round2(x), round(x, 2)
    assert mine == theirs and type(mine) is type(theirs)
    if type(x) is int:
        assert mine is x, "an int stays the very same int"


def test_objects_without_rounding_fail_as_the_built_in_does():
    with pytest.raises(TypeError, match="type str doesn't define __round__ method"):
        probe.round2("1.5")
