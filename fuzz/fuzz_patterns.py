"""get_dozen and the four history patterns on lists of mixed values: the
module answers as the plain-Python rendering does (the same value, or an
exception of the same type and text), leaves the history as it was, and
keeps no reference to anything it was given."""

import harness
from harness import atheris, check, check_no_reference_kept, check_same_outcome, counts, mortal, outcome
from module_functions import PATTERNS

import reference
from values import any_recipe, history_recipe, make

import Tarvel

def test_one_input(data):
    fdp = atheris.FuzzedDataProvider(data)
    name = fdp.PickValueInList(["get_dozen", *PATTERNS])
    recipe = any_recipe(fdp) if name == "get_dozen" else history_recipe(fdp)

    argument = make(recipe)
    snapshot = list(argument) if isinstance(argument, list) else None
    given = mortal([argument] + (snapshot or []))
    before = counts(given)
    got = outcome(lambda: getattr(Tarvel, name)(argument))
    expected = outcome(lambda: getattr(reference, name)(make(recipe)))
    check_same_outcome(got, expected, f"Tarvel.{name}")
    if snapshot is not None:
        check(len(argument) == len(snapshot) and all(a is b for a, b in zip(argument, snapshot, strict=True)),
              name, "changed its history")
    del got, expected
    check_no_reference_kept(given, before, name)


if __name__ == "__main__":
    harness.run(test_one_input)
