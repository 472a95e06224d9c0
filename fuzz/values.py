"""Mixed values decoded from the fuzzer's bytes.

A target first decodes a recipe (plain tuples), then makes the values from
it once for the module and once for the rendering, so that neither sees an
object the other has touched: some of the odd numbers count their own
comparisons, and a fresh object's reference count shows what a call kept.
"""

import math
from decimal import Decimal
from fractions import Fraction

from odd_values import ODD_OBJECTS, RaisingFloat
from option_codes import OPTION_CODES

WORDS = ["", " ", "0", "00", "5", *OPTION_CODES, "ftw", "Stake_us", "Instant Roulette",
         "Orvane Simulator", "Old way", "\x00", "é"]
# The exact-double boundaries of amounts: beyond 2**53 a float skips whole
# numbers; beyond 2**46 and 2**49 it no longer holds every cent of an amount
# below a hundred.
BOUNDARIES = [46, 49, 53]


class OddComparisons:
    """Comparisons of an int or float subclass that answer oddly. `mode`:
    0 always true, 1 always false, 2 alternating (true first, per object),
    3 raising, 4 NotImplemented (the interpreter then tries the other side,
    and at last refuses), 5 an answer whose truth value raises."""

    def _answer(self, other):
        mode = self._mode
        if mode == 0:
            return True
        if mode == 1:
            return False
        if mode == 2:
            self._calls = getattr(self, "_calls", 0) + 1
            return self._calls % 2 == 1
        if mode == 3:
            raise ArithmeticError(f"{type(self).__name__} refuses to compare")
        if mode == 4:
            return NotImplemented
        return _NoTruth()

    __eq__ = __ne__ = __lt__ = __le__ = __gt__ = __ge__ = _answer


class _NoTruth:
    def __bool__(self):
        raise ArithmeticError("no truth value")


class OddInt(OddComparisons, int):
    __hash__ = int.__hash__

    def __repr__(self):
        return f"OddInt({int(self)}, {self._mode})"


class OddFloat(OddComparisons, float):
    __hash__ = float.__hash__

    def __repr__(self):
        return f"OddFloat({float(self)!r}, {self._mode})"


class PlainInt(int):
    """An int subclass that only differs in its type."""


class PlainFloat(float):
    """A float subclass that only differs in its type."""


def _odd(kind, value, mode):
    made = kind(value)
    made._mode = mode
    return made


# ---- recipes ---------------------------------------------------------------------

def scalar_recipe(fdp, dozen_weight=4):
    """One scalar's recipe; dozen numbers (0 to 3) `dozen_weight` times in
    sixteen, the rest spread over every other kind."""
    pick = fdp.ConsumeIntInRange(0, 15)
    if pick < dozen_weight:
        return ("int", fdp.ConsumeIntInRange(0, 3))
    pick = fdp.ConsumeIntInRange(0, 14)
    if pick == 0:
        return ("int", fdp.ConsumeIntInRange(-3, 40))
    if pick == 1:
        return ("int", fdp.ConsumeIntInRange(-2**64, 2**64) * (10**300 if fdp.ConsumeBool() else 1))
    if pick == 2:
        return ("float", fdp.ConsumeFloat())
    if pick == 3:
        return ("float", fdp.ConsumeIntInRange(-2, 76) / 2)
    if pick == 4:
        return ("bool", fdp.ConsumeBool())
    if pick == 5:
        return ("none",)
    if pick == 6:
        if fdp.ConsumeBool():
            return ("str", fdp.PickValueInList(WORDS))
        return ("str", fdp.ConsumeUnicodeNoSurrogates(fdp.ConsumeIntInRange(0, 6)))
    if pick == 7:
        return ("oddint", fdp.ConsumeIntInRange(-2, 40), fdp.ConsumeIntInRange(0, 5))
    if pick == 8:
        return ("oddfloat", fdp.ConsumeRegularFloat(), fdp.ConsumeIntInRange(0, 5))
    if pick == 9:
        return ("plain", fdp.ConsumeBool(), fdp.ConsumeIntInRange(-2, 40))
    if pick == 10:
        return ("object", fdp.ConsumeIntInRange(0, len(ODD_OBJECTS)))
    if pick == 11:
        return ("decimal", fdp.PickValueInList(["1.5", "-0", "NaN", "sNaN", "Infinity", "1e999999", "12", "0.005"]))
    if pick == 12:
        return ("fraction", fdp.ConsumeIntInRange(-80, 80), fdp.ConsumeIntInRange(1, 7))
    if pick == 13:
        return ("boundary", fdp.PickValueInList(BOUNDARIES), fdp.ConsumeIntInRange(-3, 3), fdp.ConsumeIntInRange(0, 4))
    return ("nan",)


def make(recipe):
    """The value of a recipe, made anew."""
    kind = recipe[0]
    if kind == "int":
        return int(str(recipe[1])) if not -5 <= recipe[1] <= 256 else recipe[1]
    if kind == "float":
        return float.fromhex(recipe[1].hex()) if math.isfinite(recipe[1]) else float(str(recipe[1]))
    if kind == "bool":
        return recipe[1]
    if kind == "none":
        return None
    if kind == "str":
        return "".join([recipe[1][:1], recipe[1][1:]])
    if kind == "oddint":
        return _odd(OddInt, recipe[1], recipe[2])
    if kind == "oddfloat":
        return _odd(OddFloat, recipe[1], recipe[2])
    if kind == "plain":
        return PlainInt(recipe[2]) if recipe[1] else PlainFloat(recipe[2] / 4)
    if kind == "object":
        if recipe[1] == len(ODD_OBJECTS):
            return RaisingFloat(12.0)
        return ODD_OBJECTS[recipe[1]]()
    if kind == "decimal":
        return Decimal(recipe[1])
    if kind == "fraction":
        return Fraction(recipe[1], recipe[2])
    if kind == "boundary":
        _, power, step, form = recipe
        whole = 2**power + step
        if form == 0:
            return whole                         # an int, exact
        if form == 1:
            return float(2**power) + step * 0.25  # a float at the boundary
        if form == 2:
            return whole / 100                    # cents near the boundary
        if form == 3:
            return -whole
        return float(whole) + 0.005
    if kind == "nan":
        return float("nan")
    if kind == "list":
        return [make(item) for item in recipe[1]]
    if kind == "tuple":
        return tuple(make(item) for item in recipe[1])
    if kind == "dict":
        made = {}
        for key, item in recipe[1]:
            try:
                made[make(key)] = make(item)
            except TypeError:      # an unhashable key: the mapping goes without it
                pass
        return made
    raise AssertionError(recipe)


def list_recipe(fdp, max_size=12, dozen_weight=10):
    return ("list", [scalar_recipe(fdp, dozen_weight) for _ in range(fdp.ConsumeIntInRange(0, max_size))])


def history_recipe(fdp):
    """A results history: mostly a list of dozen numbers with odd entries
    mixed in; now and then a tuple or no sequence at all."""
    pick = fdp.ConsumeIntInRange(0, 15)
    if pick < 13:
        return list_recipe(fdp, max_size=16, dozen_weight=12)
    if pick == 13:
        return ("tuple", list_recipe(fdp, max_size=6)[1])
    return scalar_recipe(fdp, dozen_weight=0)


def any_recipe(fdp):
    """Any value: a scalar, or now and then a short list of them."""
    if fdp.ConsumeIntInRange(0, 7) == 0:
        return list_recipe(fdp, max_size=4, dozen_weight=4)
    return scalar_recipe(fdp, dozen_weight=2)


def amount_recipe(fdp):
    """An amount: an ordinary one half the time, anything else otherwise."""
    pick = fdp.ConsumeIntInRange(0, 7)
    if pick < 2:
        return ("int", fdp.ConsumeIntInRange(-20, 300))
    if pick < 4:
        return ("float", fdp.ConsumeIntInRange(-2000, 30000) / fdp.PickValueInList([1, 4, 100, 1000]))
    if pick == 4:
        return ("boundary", fdp.PickValueInList(BOUNDARIES), fdp.ConsumeIntInRange(-3, 3), fdp.ConsumeIntInRange(0, 4))
    return scalar_recipe(fdp, dozen_weight=0)
