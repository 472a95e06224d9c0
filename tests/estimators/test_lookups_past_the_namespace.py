"""Look-ups that leave the module's namespace as the plain-Python rendering's
LOAD_GLOBAL does: a function found only in the builtins, a built-in that is
gone or is a C function of another module, and a namespace entry whose
comparison with the name fails. Tarvel answers (or fails) as the rendering
does."""

import builtins
import operator

import pytest

from quick_runs import QUICK, outcome

class FailingNeighbour:
    """A key with the hash of `name` that fails every comparison, once armed."""

    armed = False

    def __init__(self, name):
        self.meets = hash(name)

    def __hash__(self):
        return self.meets

    def __eq__(self, other):
        if FailingNeighbour.armed:
            raise ArithmeticError("comparison refused")
        return False


def simulator_in_builtins(monkeypatch, namespace):
    simulator = namespace.Tarvel_Simulator
    monkeypatch.delattr(namespace, "Tarvel_Simulator")
    monkeypatch.setattr(builtins, "Tarvel_Simulator", simulator, raising=False)


def neighbour_before_simulator(monkeypatch, namespace):
    # Put on the name's probe sequence before the name: the name's entry
    # goes, the key takes its place, the name comes back after it.
    # Undone in reverse: disarmed, then the key goes.
    attributes = vars(namespace)
    simulator = attributes.pop("Tarvel_Simulator")
    monkeypatch.setitem(attributes, FailingNeighbour("Tarvel_Simulator"), None)
    attributes["Tarvel_Simulator"] = simulator
    monkeypatch.setattr(FailingNeighbour, "armed", True)


# case: (what the host does, the call, the outcome both must have; None:
# whatever the plain module answers)
CASES = {
    # A name of the module's own that only the builtins still hold.
    "the simulator found in the builtins": (simulator_in_builtins, "T.Tarvel_Percentage(*QUICK, 'me', True)", None),
    "round gone from the builtins": (lambda patch, namespace: patch.delattr(builtins, "round"),
                                     "T.Tarvel_Simulator(1, 10, 2, 4)", (NameError, "name 'round' is not defined")),
    # A C function, but not the builtins module's: called, not stood in for.
    "round replaced by another module's function": (
        lambda patch, namespace: patch.setattr(builtins, "round", operator.add),
        "T.Tarvel_Simulator(1.0, 10.0, 2.0, 4.0)", None),
    "a namespace key whose comparison fails": (neighbour_before_simulator, "T.Tarvel_Percentage(*QUICK, 'me', True)",
                                               (ArithmeticError, "comparison refused")),
}


@pytest.mark.parametrize("case", list(CASES))
def test_a_look_up_past_the_namespace_goes_as_in_the_plain_module(winning_sides, monkeypatch, case):
    install, code, expected = CASES[case]
    results = []
    for namespace in winning_sides:
        with monkeypatch.context() as patch:
            install(patch, namespace)
            results.append(outcome(lambda namespace=namespace: eval(code, {"T": namespace, "QUICK": QUICK})))
    assert results[1] == results[0]
    if expected is not None:
        assert results[0] == expected
