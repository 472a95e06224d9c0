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


# How often one look-up of a name meets the key depends on the dict's own
# layout: a probe sequence can pass the key's slot twice before it ends at
# the name. The rendering's namespace and Tarvel's are different dicts, so
# each count is divided by what one plain look-up (`dict[name]`) of that
# dict makes: what must agree is the number of look-ups. Each case runs in
# a fresh interpreter with the hash seed given, so that the layouts, which
# the str hashes decide, are the same at every run; under seeds 6 and 16 a
# look-up passes the key twice (in Percentages' dict, in the namespaces).
CASE = """
    import json, sys
    sys.path[:0] = [{tests!r}, {plain!r}, {texts!r}]
    import Tarvel
    import reference_estimators as reference
    from test_lookups_that_run_code import ESTIMATES, CountingKey, put_before, seeded_module

    counts, per_look_up, answers = [], [], []
    for namespace in (reference, Tarvel):
        module = seeded_module()
        namespace.Percentages = module
        looked_in = vars(namespace) if {where!r} == "namespace" else vars(module)
        put_before(looked_in, {name!r}, {name!r} + "'s neighbour")
        CountingKey.comparisons = 0
        answers.append(ESTIMATES[{estimate!r}](namespace))
        counts.append(CountingKey.comparisons)
        CountingKey.comparisons = 0
        looked_in[{name!r}]
        per_look_up.append(CountingKey.comparisons)
    print(json.dumps([counts, per_look_up, answers]))
"""

HASH_SEEDS = ["0", "6", "16"]


@pytest.mark.parametrize("hash_seed", HASH_SEEDS)
@pytest.mark.parametrize("where, name", [("namespace", "get_dozen"), ("namespace", "Percentages"),
                                         ("Percentages", "spin_wheel")])
@pytest.mark.parametrize("estimate", list(ESTIMATES))
def test_a_key_that_compares_by_running_code_is_met_at_every_look_up(run_python, where, name, estimate, hash_seed):
    code = CASE.format(tests=str(HERE), plain=str(HERE.parent / "plain"), texts=str(HERE.parent), where=where,
                       name=name, estimate=estimate)
    (expected, got), per_look_up, answers = json.loads(run_python(code, env={"PYTHONHASHSEED": hash_seed}).stdout)
    assert min(per_look_up) > 0, "the key must sit on the name's probe sequence in both dicts"
    assert expected > 0, "the rendering must meet the key"
    assert expected % per_look_up[0] == 0 and got % per_look_up[1] == 0
    assert got // per_look_up[1] == expected // per_look_up[0]
    assert answers[0] == answers[1]
