"""bet_on_dozens against a scripted host whose table answers come from the
input, with a fault at a drawn host call: the module makes the same host
calls in the same order as the plain-Python rendering, returns the same
selection (or raises the same exception), leaves the caller's history as
the rendering leaves it, and keeps no reference to its arguments."""

import harness
from harness import atheris, check, check_no_reference_kept, check_same_outcome, counts, mortal, outcome, shape

import reference
from option_codes import OPTION_CODES
from scripted_host import Script, host_modules, number_recipe, on_module, truth_recipe
from values import any_recipe, history_recipe, make

import Tarvel

OPERATIONS = {"Kestrune.result_check": (number_recipe, 14)}


def test_one_input(data):
    fdp = atheris.FuzzedDataProvider(data)
    pick = fdp.ConsumeIntInRange(0, 3)
    casino = ("str", "Stake_us") if pick == 0 else ("str", "Orvane") if pick < 3 else any_recipe(fdp)
    table = ("str", "Lightning Roulette") if fdp.ConsumeIntInRange(0, 3) else any_recipe(fdp)
    option = (("str", fdp.PickValueInList(list(OPTION_CODES))) if fdp.ConsumeIntInRange(0, 7)
              else any_recipe(fdp))
    recipes = [casino, table, option, history_recipe(fdp), truth_recipe(fdp)]
    script = Script(fdp, OPERATIONS, fail_limit=40)

    args = [make(recipe) for recipe in recipes]
    given = mortal(args)
    before = counts(given)
    recorder = script.recorder()
    with on_module(Tarvel, host_modules(recorder)):
        got = outcome(lambda: Tarvel.bet_on_dozens(*args))
    ours = script.recorder()
    plain = [make(recipe) for recipe in recipes]
    expected = outcome(lambda: reference.bet_on_dozens(host_modules(ours), *plain))

    check_same_outcome(got, expected, "Tarvel.bet_on_dozens")
    check(recorder.calls == ours.calls, "host calls", recorder.calls, ours.calls)
    check(shape(args[3]) == shape(plain[3]), "the caller's history", args[3], plain[3])
    if got[0] == "returned":
        dozens, first_round, results = got[2]
        # The flag is cleared to False, or is the caller's own object.
        check((first_round is False or first_round is args[4]) and type(dozens) is list and len(dozens) == 2,
              "selection", got[2])
        del dozens, first_round, results
    del got, expected
    recorder.calls.clear()
    check_no_reference_kept(given, before, "bet_on_dozens")


if __name__ == "__main__":
    harness.run(test_one_input)
