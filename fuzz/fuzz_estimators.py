"""The three estimators with fuzzed amounts (types and magnitudes, the
exact-double boundaries 2**46, 2**49 and 2**53 among them) and a fuzzed
spin sequence: the module answers as the plain-Python rendering does, to
the same spin, with the same printed lines, and keeps no reference to its
arguments."""

import builtins
import types

import harness
from harness import atheris, check, check_no_reference_kept, check_same_outcome, counts, mortal, outcome

import reference
from values import amount_recipe, any_recipe, make, scalar_recipe

import Tarvel

SIMULATOR_SPINS = 300      # a huge goal plays on for as long as the wheel allows
ESTIMATE_SPINS = 12000     # 10000 runs of about one spin each can finish


class SpinLimit(Exception):
    pass


def bounded_wheel(numbers, limit):
    """A Percentages module handing out `numbers` in turn, which raises
    SpinLimit at spin `limit`; `state["spins"]` counts the draws."""
    state = {"spins": 0}

    def spin_wheel():
        spin = state["spins"]
        if spin >= limit:
            raise SpinLimit(f"the wheel stopped after {limit} spins")
        state["spins"] += 1
        return numbers[spin % len(numbers)]

    module = types.ModuleType("Percentages")
    module.spin_wheel = spin_wheel
    return module, state


def spin_recipe(fdp):
    """Winning numbers, now and then an odd value among them."""
    numbers = []
    for _ in range(fdp.ConsumeIntInRange(1, 12)):
        if fdp.ConsumeIntInRange(0, 7):
            numbers.append(("int", fdp.ConsumeIntInRange(0, 36)))
        else:
            numbers.append(scalar_recipe(fdp, dozen_weight=0))
    return numbers


def printing_into(lines):
    return lambda *args, **kwargs: lines.append(args)


def test_one_input(data):
    fdp = atheris.FuzzedDataProvider(data)
    which = fdp.ConsumeIntInRange(0, 15)
    amounts = [amount_recipe(fdp) for _ in range(3)]
    spins = spin_recipe(fdp)
    if which < 12:
        name, limit = "Tarvel_Simulator", SIMULATOR_SPINS
        recipes = [amount_recipe(fdp)] + amounts
    elif which < 14:
        name, limit = "Tarvel_Percentage", ESTIMATE_SPINS
        recipes = [amount_recipe(fdp)] + amounts + [any_recipe(fdp), any_recipe(fdp)]
    else:
        name, limit = "Tarvel_Optimal_Base_Unit", ESTIMATE_SPINS
        chips = ("list", [amount_recipe(fdp) for _ in range(fdp.ConsumeIntInRange(0, 3))])
        recipes = [any_recipe(fdp), any_recipe(fdp), any_recipe(fdp)] + amounts + [any_recipe(fdp)]

    args = [make(recipe) for recipe in recipes]
    given = mortal(args)
    before = counts(given)
    wheel, drawn = bounded_wheel([make(number) for number in spins], limit)
    printed = []
    saved = Tarvel.Percentages, Tarvel.Kestrune, builtins.print
    Tarvel.Percentages = wheel
    if name == "Tarvel_Optimal_Base_Unit":
        Tarvel.Kestrune = types.SimpleNamespace(get_base_units=lambda casino, table, currency: make(chips))
    builtins.print = printing_into(printed)
    try:
        got = outcome(lambda: getattr(Tarvel, name)(*args))
    finally:
        Tarvel.Percentages, Tarvel.Kestrune, builtins.print = saved

    ours, ours_drawn = bounded_wheel([make(number) for number in spins], limit)
    expected_printed = []
    plain = [make(recipe) for recipe in recipes]
    if name == "Tarvel_Simulator":
        expected = outcome(lambda: reference.simulator(ours, *plain))
    elif name == "Tarvel_Percentage":
        expected = outcome(lambda: reference.percentage(ours, *plain, printed=expected_printed))
    else:
        kestrune = types.SimpleNamespace(get_base_units=lambda casino, table, currency: make(chips))
        expected = outcome(lambda: reference.optimal_base_unit(ours, kestrune, *plain, printed=expected_printed))

    check_same_outcome(got, expected, f"Tarvel.{name}")
    check(drawn["spins"] == ours_drawn["spins"], name, "spins drawn", drawn["spins"], ours_drawn["spins"])
    check([line[0] for line in printed] == expected_printed, name, "printed", printed, expected_printed)
    del got, expected
    check_no_reference_kept(given, before, name)


if __name__ == "__main__":
    harness.run(test_one_input)
