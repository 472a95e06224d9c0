"""The estimators see every replacement of Percentages, its spin_wheel and
get_dozen at the very next look-up, however and whenever it is made (from
inside spin_wheel too), exactly as the plain-Python rendering does on the
same spins; and they keep nothing they looked up once the call is over."""

import gc
import random
import sys
import types
import weakref

import pytest

import Tarvel
from scripted_host import entry_names

AMOUNTS = (5, 100, 10, 20)   # base_unit, initial_balance, goal, max_loss: runs of a few spins


class Spins:
    """An endless Percentages module over a seeded generator that can act on
    the estimator's namespace at its k-th draw, before answering."""

    def __init__(self, seed, act_at=None, action=None, name="Percentages"):
        self.module = types.ModuleType(name)
        self.drawn = 0
        rng = random.Random(seed)

        def spin_wheel():
            self.drawn += 1
            if self.drawn == act_at:
                action(self)
            return rng.randrange(37)

        self.spin_wheel = spin_wheel
        self.module.spin_wheel = spin_wheel


class Host:
    """What an action may touch: the estimator's namespace (Tarvel's or the
    rendering's) and the objects the action puts there."""

    def __init__(self, namespace):
        self.namespace = namespace
        self.made = []

    def keep(self, value):
        self.made.append(value)
        return value


class Wheel:
    """A non-module Percentages (with weak references, unlike SimpleNamespace)."""

    def __init__(self, spin_wheel):
        self.spin_wheel = spin_wheel


def never_backed(result):
    return 3


class ShadowedModule(types.ModuleType):
    @property
    def spin_wheel(self):
        return self.__dict__["replacement"]


def other_spins(host):
    return host.keep(Spins(99)).spin_wheel


# Each action, made at the k-th spin, on `host` (the namespace's side) and
# `spins` (the Percentages being drawn from).
ACTIONS = {
    "get_dozen replaced": lambda host, spins: setattr(host.namespace, "get_dozen", never_backed),
    "get_dozen deleted": lambda host, spins: delattr(host.namespace, "get_dozen"),
    "Percentages replaced by a module": lambda host, spins: setattr(
        host.namespace, "Percentages", host.keep(Spins(7)).module),
    "Percentages replaced by a non-module": lambda host, spins: setattr(
        host.namespace, "Percentages", host.keep(Wheel(other_spins(host)))),
    "Percentages deleted": lambda host, spins: delattr(host.namespace, "Percentages"),
    "spin_wheel set by setattr": lambda host, spins: setattr(spins.module, "spin_wheel", other_spins(host)),
    "spin_wheel set in the module's dict": lambda host, spins: vars(spins.module).__setitem__(
        "spin_wheel", other_spins(host)),
    "spin_wheel deleted": lambda host, spins: delattr(spins.module, "spin_wheel"),
    "spin_wheel served by a module __getattr__": lambda host, spins: (
        delattr(spins.module, "spin_wheel"),
        setattr(spins.module, "__getattr__", host.keep(served(other_spins(host))))),
    "Percentages' __class__ assigned": lambda host, spins: (
        vars(spins.module).__setitem__("replacement", other_spins(host)),
        setattr(spins.module, "__class__", ShadowedModule)),
    "an unrelated global set": lambda host, spins: setattr(host.namespace, "unrelated", 1),
    "the namespace's get_dozen set to itself": lambda host, spins: setattr(
        host.namespace, "get_dozen", vars(host.namespace)["get_dozen"]),
}


def served(spin_wheel):
    def module_getattr(name):
        if name == "spin_wheel":
            return spin_wheel
        raise AttributeError(name)
    return module_getattr


def outcome(estimate, namespace, action, act_at):
    """The estimate's answer or error, with the spins drawn, the objects the
    action made and the Percentages module it drew from."""
    host = Host(namespace)
    spins = Spins(20261216, act_at, lambda spins: ACTIONS[action](host, spins))
    namespace.Percentages = spins.module
    try:
        answer = estimate(*AMOUNTS)
    except Exception as error:  # noqa: BLE001  (compared with the rendering's)
        answer = (type(error), str(error), error)
    return answer, spins.drawn, host, spins


@pytest.fixture
def sides(monkeypatch, reference):
    """Tarvel and the rendering, each with its Percentages and get_dozen restored afterwards."""
    for namespace in (Tarvel, reference):
        monkeypatch.setattr(namespace, "Percentages", namespace.Percentages)
        monkeypatch.setattr(namespace, "get_dozen", namespace.get_dozen)
    monkeypatch.setattr("builtins.print", lambda *values: None)
    return reference


ESTIMATES = {
    "one run": lambda ns: ns.Tarvel_Simulator,
    "an estimate": lambda ns: (lambda *amounts: ns.Tarvel_Percentage(*amounts, "me", True)),
}


# A single run is over within a few spins; an estimate draws tens of thousands.
WHEN = [("one run", 1), ("one run", 3), ("an estimate", 1), ("an estimate", 3), ("an estimate", 20000)]


@pytest.mark.parametrize("action", list(ACTIONS))
@pytest.mark.parametrize("estimate, act_at", WHEN)
def test_a_change_at_any_spin_is_seen_at_the_next_look_up(sides, estimate, action, act_at):
    expected, expected_drawn, _, _ = outcome(ESTIMATES[estimate](sides), sides, action, act_at)
    got, drawn, _, _ = outcome(ESTIMATES[estimate](Tarvel), Tarvel, action, act_at)
    assert drawn == expected_drawn
    if isinstance(expected, tuple):
        assert got[:2] == expected[:2]
        names = entry_names(got[2])
        assert names.count("Tarvel.Tarvel_Simulator") == 1, names
    else:
        assert got == expected


@pytest.mark.parametrize("action", list(ACTIONS))
def test_nothing_looked_up_outlives_the_call(sides, action):
    own_get_dozen = vars(Tarvel)["get_dozen"]
    count_before = sys.getrefcount(own_get_dozen)
    got, drawn, host, spins = outcome(ESTIMATES["an estimate"](Tarvel), Tarvel, action, 3000)
    assert drawn >= 3000
    watched = [weakref.ref(value) for value in [spins.module, *host.made]]
    Tarvel.get_dozen = own_get_dozen    # the host puts its own objects back
    Tarvel.Percentages = sides.Percentages
    del got, host, spins
    gc.collect()
    assert [ref() for ref in watched] == [None] * len(watched)
    assert sys.getrefcount(own_get_dozen) == count_before


@pytest.fixture
def no_free_dict_watcher():
    """Every dict watcher of the interpreter taken, as by other extensions."""
    testcapi = pytest.importorskip("_testcapi", reason="the interpreter's test module is not installed")
    taken = []
    try:
        while True:
            taken.append(testcapi.add_dict_watcher(0))
    except RuntimeError:
        pass
    yield taken
    for watcher in taken:
        testcapi.clear_dict_watcher(watcher)


@pytest.mark.parametrize("action", ["get_dozen replaced", "Percentages replaced by a module", "spin_wheel deleted"])
def test_without_a_free_dict_watcher_every_look_up_goes_the_whole_way(sides, no_free_dict_watcher, action):
    assert no_free_dict_watcher, "the interpreter must have handed out watchers"
    expected, expected_drawn, _, _ = outcome(ESTIMATES["an estimate"](sides), sides, action, 3000)
    got, drawn, _, _ = outcome(ESTIMATES["an estimate"](Tarvel), Tarvel, action, 3000)
    assert (got[:2] if isinstance(got, tuple) else got, drawn) == (
        expected[:2] if isinstance(expected, tuple) else expected, expected_drawn)


def test_percentages_may_be_the_module_itself(sides, monkeypatch):
    """Then one dict holds all three names. Percentages then moves to another
    module within the same run, and a change of get_dozen at that module's
    first spin is still seen."""
    results = {}
    for namespace in (sides, Tarvel):
        later = Spins(7, 1, lambda spins, namespace=namespace: setattr(namespace, "get_dozen", never_backed))
        first = Spins(5, 40, lambda spins, namespace=namespace, later=later:
                      setattr(namespace, "Percentages", later.module))
        monkeypatch.setattr(namespace, "spin_wheel", first.spin_wheel, raising=False)
        namespace.Percentages = namespace
        results[namespace.__name__] = (namespace.Tarvel_Percentage(*AMOUNTS, "me", True), first.drawn, later.drawn)
    assert results["Tarvel"] == results[sides.__name__]


def test_the_watcher_allocates_nothing_even_at_the_processs_first_spin(run_python):
    """A change of the namespace inside the very first spin_wheel call of the
    process, while every allocation fails: the watcher only compares with
    names made when the module executed."""
    pytest.importorskip("_testcapi", reason="the interpreter's test module is not installed")
    done = run_python(
        """
        import types, _testcapi
        import Tarvel
        module = types.ModuleType("Percentages")
        first = True
        def spin_wheel():
            global first
            if first:
                first = False
                kestrune = Tarvel.Kestrune
                _testcapi.set_nomemory(0, 0)
                Tarvel.Kestrune = None          # an entry of the watched namespace changes
                Tarvel.Kestrune = kestrune
                _testcapi.remove_mem_hooks()
            return 5
        module.spin_wheel = spin_wheel
        Tarvel.Percentages = module
        print(Tarvel.Tarvel_Simulator(5, 100, 10, 20))
        """,
        check=False,
    )
    assert (done.returncode, done.stdout) == (0, "yes\n"), done.stderr
