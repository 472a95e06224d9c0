"""round(x, 2) of a float at or above 2**46 is the builtins' round, looked
up when it is needed; its answer is taken as a float the way the C API
takes one (__float__, then __index__), so that a replaced round answering
-1.0 gives -1.0, and one answering no number fails with the interpreter's
own error."""

import builtins
import math
import struct

import pytest

probe = pytest.importorskip("_tarvel_probe")

LARGE = [2.0**46, -2.0**60, 1e300]


class RoundFailure(Exception):
    pass


class Number:
    """An answer that is a float only through __float__."""

    def __init__(self, value):
        self.value = value

    def __float__(self):
        if self.value is None:
            raise RoundFailure("no float")
        return self.value


class WholeNumber:
    """An answer that is a float only through __index__."""

    def __init__(self, index):
        self.index = index

    def __index__(self):
        return self.index


def outcome(call):
    """A list of floats by their bits (so that NaN and -0.0 compare), or the
    error's type and text."""
    try:
        return "returned", [struct.pack("<d", x) for x in call()]
    except Exception as error:     # noqa: BLE001 - the outcome is compared
        return "raised", type(error), str(error)


@pytest.mark.parametrize("answer", [
    -1.0, -1, True, math.nan, -0.0, 12.5, Number(-1.0), Number(3.25), WholeNumber(-1), WholeNumber(10**400),
    Number(None), "-1.0", None, 1j,
])
def test_a_replaced_round_is_asked_and_its_answer_taken_as_a_float(monkeypatch, answer):
    asked = []

    def replaced_round(x, ndigits):
        asked.append((x, ndigits))
        return answer

    monkeypatch.setattr(builtins, "round", replaced_round)
    got = outcome(lambda: probe.round2_floats(LARGE))
    monkeypatch.undo()
    # math.ldexp(value, 0) takes its argument as a float as the C API does,
    # and gives it back unchanged.
    expected = outcome(lambda: [math.ldexp(answer, 0) for _ in LARGE])
    assert got == expected
    # Each value is rounded in turn; the first failure ends the list.
    assert asked == [(x, 2) for x in LARGE][:len(LARGE) if got[0] == "returned" else 1]
