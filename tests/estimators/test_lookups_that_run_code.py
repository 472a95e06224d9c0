"""A dict look-up can run code: a key that is a str subclass with its own
__eq__, whose hash meets the name looked up, is compared at every look-up
that passes it. The estimators then look the name up at every spin, as the
plain-Python rendering does, and that code runs as often."""

import random
import types

import pytest

import Tarvel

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


@pytest.fixture
def sides(monkeypatch, reference):
    for namespace in (Tarvel, reference):
        monkeypatch.setattr(namespace, "Percentages", namespace.Percentages)
        monkeypatch.setattr(namespace, "get_dozen", namespace.get_dozen)
    yield reference
    for namespace in (Tarvel, reference):
        for key in [key for key in vars(namespace) if type(key) is CountingKey]:
            del vars(namespace)[key]


@pytest.mark.parametrize("where, name", [("namespace", "get_dozen"), ("namespace", "Percentages"),
                                         ("Percentages", "spin_wheel")])
@pytest.mark.parametrize("estimate", list(ESTIMATES))
def test_a_key_that_compares_by_running_code_is_met_at_every_look_up(sides, where, name, estimate):
    counts = []
    answers = []
    for namespace in (sides, Tarvel):
        module = seeded_module()
        namespace.Percentages = module
        put_before(vars(namespace) if where == "namespace" else vars(module), name, f"{name}'s neighbour")
        CountingKey.comparisons = 0
        answers.append(ESTIMATES[estimate](namespace))
        counts.append(CountingKey.comparisons)
    expected, got = counts
    assert expected > 0, "the rendering must meet the key"
    assert got == expected
    assert answers[0] == answers[1]
