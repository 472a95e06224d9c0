"""The estimators hold Percentages, its spin_wheel and get_dozen exactly as
long as the plain-Python rendering does, so that a finalizer (a __del__, a
weakref callback) runs at the same moment and what it changes is seen at the
same look-up. Each case replaces one of the three names at some spin, from
inside spin_wheel; the old object's release then changes another name. Both
sides draw from the same seeded wheels, and every call they make is logged:
the logs must be the same."""

import gc
import random
import types
import weakref

import pytest

import Tarvel
from scripted_host import table_of

AMOUNTS = (5, 100, 10, 20)   # base_unit, initial_balance, goal, max_loss: runs of a few spins


class Side:
    """One estimator's namespace (Tarvel's or the rendering's), the log of the
    calls made on it, and the weak references whose callbacks must stay armed."""

    def __init__(self, namespace):
        self.namespace = namespace
        self.own_get_dozen = vars(namespace)["get_dozen"]
        self.log = []
        self.armed = []
        self.active = True

    def while_active(self, change):
        """`change`, made only while this side's estimate runs: a release that
        comes later (a cycle freed by a collection in another test) changes
        nothing."""
        return lambda: self.active and change()

    def drawing(self, label, seed, act_at=None, action=None):
        """A spin_wheel function that logs its draws and runs `action` at its
        `act_at`-th draw, before answering."""
        rng = random.Random(seed)
        drawn = 0

        def spin_wheel():
            nonlocal drawn
            drawn += 1
            self.log.append(label)
            if drawn == act_at:
                action()
            return rng.randrange(37)

        return spin_wheel

    def wheel_module(self, spin_wheel):
        module = types.ModuleType("Percentages")
        module.spin_wheel = spin_wheel
        return module

    def classifying(self, label):
        own = self.own_get_dozen

        def get_dozen(result):
            self.log.append(label)
            return own(result)

        return get_dozen

    def released(self, kind, function, on_release):
        """`function` in an object whose release runs `on_release`."""
        on_release = self.while_active(on_release)
        if kind == "__del__":
            return ReleasedByDel(function, on_release)
        wrapper = (lambda *args: function(*args))
        self.armed.append(weakref.ref(wrapper, lambda ref: on_release()))
        return wrapper


class ReleasedByDel:
    def __init__(self, function, on_release):
        self.function = function
        self.on_release = on_release

    def __call__(self, *args):
        return self.function(*args)

    def __del__(self):
        self.on_release()


def spin_wheel_replaces_itself_and_its_release_moves_percentages(side, kind, act_at):
    ns = side.namespace
    later = side.wheel_module(side.drawing("later module", 2))
    first = side.wheel_module(None)
    replacement = side.drawing("replacement", 3)
    first.spin_wheel = side.released(
        kind, side.drawing("first", 1, act_at, lambda: setattr(first, "spin_wheel", replacement)),
        lambda: setattr(ns, "Percentages", later))
    ns.Percentages = first


def get_dozen_replaced_and_its_release_replaces_it_again(side, kind, act_at):
    ns = side.namespace
    ns.get_dozen = side.released(kind, side.classifying("first get_dozen"),
                                 lambda: setattr(ns, "get_dozen", side.classifying("from the release")))
    ns.Percentages = side.wheel_module(side.drawing(
        "wheel", 1, act_at, lambda: setattr(ns, "get_dozen", side.classifying("replacement"))))


def get_dozen_replaced_and_its_release_replaces_spin_wheel(side, kind, act_at):
    ns = side.namespace
    wheel = side.wheel_module(None)
    ns.get_dozen = side.released(kind, side.classifying("first get_dozen"),
                                 lambda: setattr(wheel, "spin_wheel", side.drawing("from the release", 2)))
    wheel.spin_wheel = side.drawing("wheel", 1, act_at,
                                    lambda: setattr(ns, "get_dozen", side.classifying("replacement")))
    ns.Percentages = wheel


def percentages_replaced_and_the_old_modules_release_replaces_the_new_spin_wheel(side, kind, act_at):
    # A module's release: a weak reference's callback, or a ModuleType
    # subclass's __del__ (which the look-ups then meet as a non-exact module).
    ns = side.namespace
    later = side.wheel_module(side.drawing("later module", 2))
    replace_later = side.while_active(lambda: setattr(later, "spin_wheel", side.drawing("from the release", 3)))
    draw = side.drawing("first", 1, act_at, lambda: setattr(ns, "Percentages", later))
    if kind == "__del__":
        first = ReleasedModule("Percentages", replace_later)
    else:
        first = types.ModuleType("Percentages")
        side.armed.append(weakref.ref(first, lambda ref: replace_later()))
    first.spin_wheel = draw
    ns.Percentages = first


def spin_wheel_moved_to_a_module_that_the_old_spin_wheels_release_replaces(side, kind, act_at):
    # The replaced spin_wheel goes while its module stays: its release moves
    # Percentages' own spin_wheel again.
    ns = side.namespace
    wheel = side.wheel_module(None)
    wheel.spin_wheel = side.released(
        kind, side.drawing("first", 1, act_at, lambda: setattr(wheel, "spin_wheel", side.drawing("replacement", 2))),
        lambda: setattr(wheel, "spin_wheel", side.drawing("from the release", 3)))
    ns.Percentages = wheel


class ReleasedModule(types.ModuleType):
    def __init__(self, name, on_release):
        super().__init__(name)
        self.__dict__["_on_release"] = on_release

    def __del__(self):
        self.__dict__["_on_release"]()


CASES = {
    "spin_wheel replaces itself; its release moves Percentages":
        spin_wheel_replaces_itself_and_its_release_moves_percentages,
    "get_dozen replaced; its release replaces get_dozen again":
        get_dozen_replaced_and_its_release_replaces_it_again,
    "get_dozen replaced; its release replaces spin_wheel":
        get_dozen_replaced_and_its_release_replaces_spin_wheel,
    "Percentages replaced; the old module's release replaces the new spin_wheel":
        percentages_replaced_and_the_old_modules_release_replaces_the_new_spin_wheel,
    "spin_wheel replaced; its release replaces it again":
        spin_wheel_moved_to_a_module_that_the_old_spin_wheels_release_replaces,
}

ESTIMATES = {
    "one run": lambda ns: ns.Tarvel_Simulator(*AMOUNTS),
    "an estimate": lambda ns: ns.Tarvel_Percentage(*AMOUNTS, "me", True),
    "a search": lambda ns: ns.Tarvel_Optimal_Base_Unit("casino", "table", "USD", 100, 10, 20, "me"),
}

# A single run is over within a few spins; an estimate and a search draw
# tens of thousands.
WHEN = [("one run", 1), ("one run", 3), ("an estimate", 1), ("an estimate", 5000), ("a search", 15000)]


@pytest.fixture
def sides(monkeypatch, reference):
    """Tarvel and the rendering, with their host modules and get_dozen restored afterwards."""
    for namespace in (Tarvel, reference):
        for name in ("Percentages", "get_dozen", "Kestrune"):
            monkeypatch.setattr(namespace, name, getattr(namespace, name))
        monkeypatch.setattr(namespace, "Kestrune", table_of(5, 10))
    monkeypatch.setattr("builtins.print", lambda *values: None)
    return reference


def run(namespace, case, kind, estimate, act_at):
    side = Side(namespace)
    CASES[case](side, kind, act_at)
    try:
        answer = ESTIMATES[estimate](namespace)
    except Exception as error:  # noqa: BLE001  (compared with the rendering's)
        answer = (type(error), str(error))
    finally:
        side.active = False
        gc.collect()
    return answer, side.log


@pytest.mark.parametrize("kind", ["__del__", "weakref callback"])
@pytest.mark.parametrize("case", list(CASES))
@pytest.mark.parametrize("estimate, act_at", WHEN)
def test_a_release_runs_and_is_seen_when_the_rendering_sees_it(sides, case, kind, estimate, act_at):
    expected_answer, expected_log = run(sides, case, kind, estimate, act_at)
    answer, log = run(Tarvel, case, kind, estimate, act_at)
    assert len(expected_log) > act_at, "the change must come before the last spin"
    first_difference = next((i for i, (a, b) in enumerate(zip(log, expected_log, strict=False)) if a != b), None)
    assert first_difference is None and len(log) == len(expected_log), (
        f"calls differ from call {first_difference}: {log[first_difference - 2:first_difference + 3]} against "
        f"{expected_log[first_difference - 2:first_difference + 3]}" if first_difference is not None
        else f"{len(log)} calls against {len(expected_log)}")
    assert answer == expected_answer


class SelfReplacing:
    """A spin_wheel that replaces itself during its own call and goes on
    using its own state afterwards: the caller must keep it alive until it
    returns."""

    def __init__(self, module, replacement):
        self.module = module
        self.replacement = replacement
        self.rng = random.Random(4)
        self.finished_calls = 0

    def __call__(self):
        self.module.spin_wheel = self.replacement    # the module's reference goes
        value = self.rng.randrange(37)               # own state, after that
        self.finished_calls += 1
        return value


@pytest.mark.parametrize("estimate", list(ESTIMATES))
def test_a_spin_wheel_that_replaces_itself_stays_alive_until_it_returns(sides, estimate):
    answers = []
    for namespace in (sides, Tarvel):
        module = types.ModuleType("Percentages")
        rng = random.Random(5)

        def reinstall(module=module, rng=rng):
            module.spin_wheel = SelfReplacing(module, reinstall)
            return rng.randrange(37)

        module.spin_wheel = SelfReplacing(module, reinstall)
        namespace.Percentages = module
        answers.append(ESTIMATES[estimate](namespace))
    assert answers[0] == answers[1]
