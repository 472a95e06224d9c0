"""Wrong types and odd values for every parameter, as hypothesis strategies.

Objects whose protocol methods raise raise an OddFailure, so that a test
can tell "the object's own exception went through" from anything else.
"""

import math
from decimal import Decimal
from fractions import Fraction

from hypothesis import strategies as st

from option_codes import OPTION_CODES


class OddFailure(Exception):
    """Raised by the odd objects' own methods."""


def _raise(*_):
    raise OddFailure("odd object refused")


class RaisingComparisons:
    __eq__ = __ne__ = __lt__ = __le__ = __gt__ = __ge__ = _raise
    __hash__ = object.__hash__

    def __repr__(self):
        return "RaisingComparisons()"


class RaisingIndex:
    __index__ = __int__ = _raise

    def __repr__(self):
        return "RaisingIndex()"


class RaisingBool:
    __bool__ = __len__ = _raise

    def __repr__(self):
        return "RaisingBool()"


class RaisingRepr:
    __repr__ = __str__ = _raise


class RaisingIteration:
    __iter__ = __len__ = __getitem__ = __reversed__ = _raise

    def __repr__(self):
        return "RaisingIteration()"


class NoComparisons:
    """Every comparison answers NotImplemented: the interpreter's TypeError."""

    def __eq__(self, other):
        return NotImplemented

    __ne__ = __lt__ = __le__ = __gt__ = __ge__ = __eq__
    __hash__ = object.__hash__

    def __repr__(self):
        return "NoComparisons()"


class RaisingFloat(float):
    """A float whose comparisons and arithmetic raise."""

    __eq__ = __ne__ = __lt__ = __le__ = __gt__ = __ge__ = _raise
    __add__ = __radd__ = __sub__ = __rsub__ = __mul__ = __rmul__ = __truediv__ = __round__ = _raise
    __hash__ = float.__hash__


ODD_OBJECTS = (RaisingComparisons, RaisingIndex, RaisingBool, RaisingRepr, RaisingIteration, NoComparisons)

CONSTANTS = [
    None, True, False, 0, 1, -1, 2, 3, 12, 13, 24, 25, 36, 37, 2**31, 2**63, -2**63 - 1, 2**64, 10**400,
    -10**400, 0.0, -0.0, 0.005, 2.675, 12.5, 1e-320, 1e308, -1e308, math.inf, -math.inf, math.nan,
    Decimal("1.5"), Decimal("-0"), Decimal("NaN"), Decimal("sNaN"), Decimal("Infinity"), Decimal("1e999999"),
    Fraction(1, 3), Fraction(-7, 2), complex(1, 1), "", " ", "0", *OPTION_CODES, "ftw", "abc",
    "\x00", "é", b"", b"5", [], [None], [1, 2], [0, 0, 0], (), (1, 2, 3), {}, {"pause": None}, set(), object(),
]


@st.composite
def _odd_object(draw):
    return draw(st.sampled_from(ODD_OBJECTS))()


def scalars():
    return st.one_of(
        st.sampled_from(CONSTANTS),
        _odd_object(),
        st.builds(RaisingFloat, st.floats(allow_nan=False, allow_infinity=False)),
        st.floats(allow_nan=True, allow_infinity=True),
        st.integers(min_value=-2**70, max_value=2**70),
        st.decimals(allow_nan=True, allow_infinity=True, places=None),
        st.fractions(max_denominator=1000),
        st.text(max_size=6),
    )


def odd_values():
    """Any value: a scalar, or a small list or tuple of them."""
    return st.one_of(scalars(), st.lists(scalars(), max_size=6), st.tuples(scalars(), scalars()))


# The entries of a history: dozen numbers, and values equal to them.
DOZENS = st.sampled_from([0, 1, 2, 3, 0.0, 1.0, 2.0, 3.0, True, False])


def histories():
    """Results histories: dozen numbers with odd entries mixed in, or odd values."""
    return st.one_of(st.lists(st.one_of(DOZENS, DOZENS, scalars()), max_size=12), odd_values())


def amounts():
    """Amounts: ordinary numbers half the time, odd values otherwise."""
    ordinary = st.one_of(st.integers(-50, 200), st.floats(-50, 200, allow_nan=False).map(lambda x: round(x, 3)))
    return st.one_of(ordinary, scalars())


def fresh(value):
    """An equal value made of new objects, which nothing but the caller
    references: the drawn values themselves are shared with hypothesis and
    with the constants above, so their reference counts say nothing about a
    call (a collection during the call that frees an earlier example's
    cyclic garbage moves them). Immortal values (small ints, None, bools,
    empty and one-byte strings, one-character strings below U+0100) come
    back as they are."""
    kind = type(value)
    if kind is int:
        return value if -5 <= value <= 256 else int(str(value))  # the interpreter keeps -5..256 once
    if kind is float:
        return float.fromhex(value.hex())
    if kind is str and len(value) == 1:
        return chr(ord(value))  # new above U+00FF; the interpreter's own one below
    if kind in (str, bytes):
        return (value + value[:1])[:len(value)] if len(value) > 1 else value
    if kind is Decimal:
        return Decimal(str(value))
    if kind is Fraction:
        return Fraction(value.numerator, value.denominator)
    if kind is complex:
        return complex(value.real, value.imag)
    if kind is list:
        return [fresh(item) for item in value]
    if kind is tuple:
        return tuple(fresh(item) for item in value)
    if kind is set:
        return {fresh(item) for item in value}
    if isinstance(value, dict):
        return kind((fresh(key), fresh(item)) for key, item in value.items())
    if kind is RaisingFloat:
        return RaisingFloat(float(value))
    if kind in ODD_OBJECTS or kind is object:
        return kind()
    return value
