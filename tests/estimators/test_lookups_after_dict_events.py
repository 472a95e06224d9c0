"""The spin look-ups and the rounding after any change of a dict they read,
made while a run plays: Percentages' attributes, Tarvel's namespace and the
builtins cleared and refilled, keys that are no str or a str that is not
interned, a Percentages that is the builtins module itself, a run started
inside a spin of another, runs of two threads that end in any order. Each
run is held against the plain-Python rendering: the same spins drawn from
the same functions, the same calls of a replaced round, the same answer or
error."""

import builtins
import gc
import itertools
import threading
import types

import pytest

import Tarvel

# 10 staked 2 a spin, goal 15, floor 2: the winning spins (5) bring +1, the
# losing one (30) -2, so the run climbs by 1 every four spins (20 in all).
AMOUNTS = (1, 10, 5, 8)
NUMBERS = (5, 5, 5, 30)
ORIGINAL_ROUND = builtins.round


def fresh(text):
    """`text` as a str that is not interned."""
    made = "".join(text)
    assert made is not text and made == text
    return made


def losing_spins(log):
    def losing():
        log.append("losing")
        return 30
    return losing


def refill(dictionary, **changes):
    """Clears `dictionary` and refills it from a copy (a clone, for the dict
    watcher), with `changes`; no collection may run in between."""
    saved = dict(dictionary)
    saved.update(changes)
    gc.disable()
    try:
        dictionary.clear()
        dictionary.update(saved)
    finally:
        gc.enable()


def recording_round(log):
    def round(*args):
        log.append(("round", args))
        return ORIGINAL_ROUND(*args)
    return round


# Each action runs inside a spin: (namespace, Percentages, log).
def refill_percentages(namespace, host, log):
    refill(vars(host), spin_wheel=losing_spins(log))


def add_int_key_to_percentages(namespace, host, log):
    vars(host)[1] = "one"


def replace_spin_wheel_through_a_fresh_key(namespace, host, log):
    vars(host)[fresh("spin_wheel")] = losing_spins(log)


def add_another_fresh_key_to_percentages(namespace, host, log):
    vars(host)[fresh("spin_whirl")] = "not read"


def add_int_key_to_the_namespace(namespace, host, log):
    vars(namespace)[1] = "one"


def remove_int_key_from_the_namespace(namespace, host, log):
    del vars(namespace)[1]


def replace_get_dozen_through_a_fresh_key(namespace, host, log):
    vars(namespace)[fresh("get_dozen")] = lambda result: (log.append(("classified", result)), 3)[1]


def refill_the_namespace(namespace, host, log):
    refill(vars(namespace), get_dozen=lambda result: (log.append(("classified", result)), 3)[1])


def add_int_key_to_the_builtins(namespace, host, log):
    vars(builtins)[1] = "one"


def remove_int_key_from_the_builtins(namespace, host, log):
    del vars(builtins)[1]


def add_names_to_the_builtins(namespace, host, log):
    builtins.tarvel_added = "interned"
    vars(builtins)[fresh("rounds")] = "not interned"


def remove_names_from_the_builtins(namespace, host, log):
    del builtins.tarvel_added, vars(builtins)["rounds"]


def replace_round_through_a_fresh_key(namespace, host, log):
    vars(builtins)[fresh("round")] = recording_round(log)


def replace_round(namespace, host, log):
    builtins.round = recording_round(log)


def restore_round(namespace, host, log):
    builtins.round = ORIGINAL_ROUND


def refill_the_builtins(namespace, host, log):
    refill(vars(builtins), round=recording_round(log))


def start_a_run_inside(namespace, host, log):
    log.append(("inner run", namespace.Tarvel_Simulator(1, 10, 1, 2)))


def simulate(namespace):
    return namespace.Tarvel_Simulator(*AMOUNTS)


# name: (the actions by the spin they run at, the call)
EVENTS = {
    "Percentages' attributes cleared and refilled": ({3: refill_percentages}, simulate),
    "an int key in Percentages' attributes": ({3: add_int_key_to_percentages,
                                               9: replace_spin_wheel_through_a_fresh_key}, simulate),
    "spin_wheel replaced through a str that is not interned": ({3: replace_spin_wheel_through_a_fresh_key},
                                                               simulate),
    "another name added through a str that is not interned": ({3: add_another_fresh_key_to_percentages}, simulate),
    "an int key in the namespace for some spins": ({3: add_int_key_to_the_namespace,
                                                    7: remove_int_key_from_the_namespace}, simulate),
    "get_dozen replaced through a str that is not interned": ({5: replace_get_dozen_through_a_fresh_key}, simulate),
    "the namespace cleared and refilled": ({5: refill_the_namespace}, simulate),
    "an int key in the builtins for some spins": ({3: add_int_key_to_the_builtins, 5: replace_round,
                                                   7: remove_int_key_from_the_builtins, 11: restore_round}, simulate),
    "other names in the builtins for some spins": ({3: add_names_to_the_builtins, 7: remove_names_from_the_builtins},
                                                   simulate),
    "round replaced through a str that is not interned": ({3: replace_round_through_a_fresh_key,
                                                           11: restore_round}, simulate),
    "the builtins cleared and refilled": ({3: refill_the_builtins, 11: restore_round}, simulate),
    "a run started inside a spin": ({3: start_a_run_inside, 6: replace_spin_wheel_through_a_fresh_key}, simulate),
    "a run started inside a spin of an estimate": (
        {2: start_a_run_inside},
        lambda namespace: namespace.Tarvel_Percentage(1, 10, 1, 2, "me", True)),
}


def play(namespace, actions, call):
    """`call(namespace)` with Percentages an exact module whose spin_wheel
    draws NUMBERS and runs `actions`: the outcome and the log."""
    log, spins = [], itertools.count(1)
    host = types.ModuleType("Percentages")

    def spin_wheel():
        spin = next(spins)
        log.append(("spin", spin))
        if spin in actions:
            actions[spin](namespace, host, log)
        return NUMBERS[(spin - 1) % len(NUMBERS)]

    host.spin_wheel = spin_wheel
    namespace.Percentages = host
    try:
        answer = call(namespace)
    except Exception as error:
        answer = (type(error), str(error))
    return answer, log


@pytest.fixture
def sides(monkeypatch, reference):
    """Both renderings; the names and keys the actions change are restored."""
    monkeypatch.setattr(builtins, "round", ORIGINAL_ROUND)
    for namespace in (reference, Tarvel):
        for name in ("Percentages", "get_dozen"):
            monkeypatch.setattr(namespace, name, getattr(namespace, name))
    yield reference, Tarvel
    for dictionary in (vars(builtins), vars(Tarvel), vars(reference)):
        dictionary.pop(1, None)
    for name in ("tarvel_added", "rounds"):
        vars(builtins).pop(name, None)


@pytest.mark.parametrize("case", list(EVENTS))
def test_a_change_made_during_a_run_is_seen_as_by_the_plain_run(sides, case):
    actions, call = EVENTS[case]
    expected, played = (play(namespace, actions, call) for namespace in sides)
    assert played == expected
    assert ("spin", max(actions)) in expected[1], "every action must have run"


# ---- the builtins as the call finds them ------------------------------------------------

def with_int_key_in_the_builtins(monkeypatch):
    vars(builtins)[1] = "one"


def without_round(monkeypatch):
    monkeypatch.delattr(builtins, "round")


def percentages_is_the_builtins_module(monkeypatch, namespace, log):
    spins = itertools.count(1)
    monkeypatch.setattr(builtins, "spin_wheel", lambda: (log.append(next(spins)), 5)[1], raising=False)
    monkeypatch.setattr(namespace, "Percentages", builtins)


STARTS = {
    "an int key in the builtins": (with_int_key_in_the_builtins, simulate),
    "no round in the builtins": (without_round, simulate),
    "an estimate with an int key in the builtins": (
        with_int_key_in_the_builtins, lambda namespace: namespace.Tarvel_Percentage(1, 10, 1, 2, "me", True)),
}


@pytest.mark.parametrize("case", list(STARTS))
def test_builtins_as_the_call_finds_them(sides, monkeypatch, case):
    prepare, call = STARTS[case]
    results = []
    for namespace in sides:
        with monkeypatch.context() as patch:
            prepare(patch)
            results.append(play(namespace, {}, call))
            vars(builtins).pop(1, None)
    assert results[1] == results[0]


@pytest.mark.parametrize("call", [simulate, lambda namespace: namespace.Tarvel_Percentage(1, 10, 1, 2, "me", True)],
                         ids=["a run", "an estimate"])
def test_percentages_may_be_the_builtins_module(sides, monkeypatch, call):
    results = []
    for namespace in sides:
        log = []
        with monkeypatch.context() as patch:
            percentages_is_the_builtins_module(patch, namespace, log)
            results.append((call(namespace), len(log)))
    assert results[1] == results[0]
    assert builtins.round is ORIGINAL_ROUND and not hasattr(builtins, "spin_wheel")


# ---- runs of two threads ------------------------------------------------------------------

def test_runs_of_two_threads_may_end_in_either_order(sides):
    """The first thread's run begins, the second's begins during it and
    ends after it; each draws its own spins through the shared Percentages
    and gives the answer of the same spins played alone."""
    first_spun, second_started, first_ended = threading.Event(), threading.Event(), threading.Event()
    scripts = {"first": [5, 30, 30, 30, 30], "second": [5, 5, 5, 5, 5]}  # 10 -> 3: no; 10 -> 15: yes
    expected = {}
    for name, numbers in scripts.items():
        sides[0].Percentages = types.SimpleNamespace(spin_wheel=iter(numbers).__next__)
        expected[name] = sides[0].Tarvel_Simulator(*AMOUNTS)

    spins = {name: iter(numbers) for name, numbers in scripts.items()}
    drawn = {"first": 0, "second": 0}

    def spin_wheel():
        name = threading.current_thread().name
        drawn[name] += 1
        if name == "first" and drawn[name] == 1:
            first_spun.set()
        if name == "first" and drawn[name] == 2:
            assert second_started.wait(60)
        if name == "second" and drawn[name] == 1:
            second_started.set()
            assert first_ended.wait(60)
        return next(spins[name])

    host = types.ModuleType("Percentages")
    host.spin_wheel = spin_wheel
    Tarvel.Percentages = host
    answers, failures = {}, []

    def run(name):
        try:
            answers[name] = Tarvel.Tarvel_Simulator(*AMOUNTS)
        except BaseException as error:  # reported below, in the test's thread
            failures.append(error)
        finally:  # neither thread waits for one that failed
            first_spun.set()
            second_started.set()
            if name == "first":
                first_ended.set()

    threads = [threading.Thread(target=run, args=(name,), name=name) for name in scripts]
    threads[0].start()
    assert first_spun.wait(60)  # the first run has begun
    threads[1].start()
    for thread in threads:
        thread.join(120)
    assert not failures
    assert answers == expected == {"first": "no", "second": "yes"}
    assert drawn == {"first": 5, "second": 5}
