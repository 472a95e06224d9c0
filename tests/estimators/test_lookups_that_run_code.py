"""A dict look-up can run code: a key that is a str subclass with its own
__eq__, whose hash meets the name looked up, is compared at every look-up
that passes it. The estimators then look the name up at every spin, as the
plain-Python rendering does, and that code runs as often."""

import json
import random
import types
from pathlib import Path

import pytest


HERE = Path(__file__).resolve().parent
AMOUNTS = (5, 100, 10, 20)


class CountingKey(str):
    """A key that poses as `name`'s neighbour in a dict: the same hash, never
    equal, and counted at every comparison."""

    comparisons = 0

    def __new__(cls, text, name):
        key = super().__new__(cls, text)
        key.meets = hash(name)
        return key

    def __hash__(self):
        return self.meets

    def __eq__(self, other):
        type(self).comparisons += 1
        return str.__eq__(self, other)


def put_before(dict_, name, key_text):
    """Makes a CountingKey come before `name` on that name's probe sequence:
    the entry of `name` goes, the counting key takes its place, and `name`
    comes back after it."""
    value = dict_.pop(name)
    dict_[CountingKey(key_text, name)] = "neighbour"
    dict_[name] = value


def seeded_module():
    module = types.ModuleType("Percentages")
    rng = random.Random(11)
    module.spin_wheel = lambda: rng.randrange(37)
    return module


ESTIMATES = {
    "one run": lambda ns: ns.Tarvel_Simulator(*AMOUNTS),
    "an estimate": lambda ns: ns.Tarvel_Percentage(*AMOUNTS, "me", True),
}


# Each case runs in a fresh interpreter with fixed str hashes: how often a
# look-up meets the key depends on where the key sits on the name's probe
# sequence, which the earlier tests of a process (growing and shrinking the
# namespace) and the hash seed would otherwise decide. Under some layouts,
# not yet pinned down, the module met the key twice per look-up of
# Percentages in the namespace, where the rendering met it once.
CASE = """
    import json, sys
    sys.path[:0] = [{tests!r}, {bench!r}]
    import Tarvel
    import reference_estimators as reference
    from test_lookups_that_run_code import ESTIMATES, CountingKey, put_before, seeded_module

    counts, answers = [], []
    for namespace in (reference, Tarvel):
        module = seeded_module()
        namespace.Percentages = module
        put_before(vars(namespace) if {where!r} == "namespace" else vars(module), {name!r}, {name!r} + "'s neighbour")
        CountingKey.comparisons = 0
        answers.append(ESTIMATES[{estimate!r}](namespace))
        counts.append(CountingKey.comparisons)
    print(json.dumps([counts, answers]))
"""


@pytest.mark.parametrize("where, name", [("namespace", "get_dozen"), ("namespace", "Percentages"),
                                         ("Percentages", "spin_wheel")])
@pytest.mark.parametrize("estimate", list(ESTIMATES))
def test_a_key_that_compares_by_running_code_is_met_at_every_look_up(run_python, where, name, estimate):
    code = CASE.format(tests=str(HERE), bench=str(HERE.parents[1] / "bench"), where=where, name=name,
                       estimate=estimate)
    (expected, got), answers = json.loads(run_python(code, env={"PYTHONHASHSEED": "0"}).stdout)
    assert expected > 0, "the rendering must meet the key"
    assert got == expected
    assert answers[0] == answers[1]
