"""A live run that stakes, traced against the plain-Python run
(tests/hardening/reference.py) call for call in one log: the host's calls,
every item read of a plan or a pair given as a list subclass, and every call
of a round that the host put in the builtins, with the types it is given.
The plan's items are read as often as the plain loop reads them (each once
for its test against 0 and once more where it is used), each operation is
looked up before its arguments are read, and the module's guard against a
stake too small to move the balance rounds nothing through the builtins and
runs none of an amount's own arithmetic."""

import builtins
import sys
import types
from fractions import Fraction
from pathlib import Path

import pytest

import Tarvel
from live_run_fakes import LIMITS, CopyingWindow, FixedDate
from recording_host import FakeModule, Recorder, install_fakes

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "hardening"))

import reference  # noqa: E402

ARGUMENTS = dict(casino="Orvane Casino", table="Lightning Roulette", currency="USD", number=[0, 0, "FTW"],
                 to_addr="player@example.com", version="host-7", liveStats=True)
STAKES = 4          # a stake lost, one won, then two lost down to the floor
PARAMETERS = ["casino", "table", "currency", "base_unit", "initial_balance", "goal", "max_loss", "number",
              "to_addr", "version", "liveStats"]


class Logged(list):
    """A list whose item reads go into the log as `name[index]`. With
    `rebinds`, each read also puts a new function under that name on the
    host's Kestrune, so that the log shows whether the operation it is
    passed to was looked up before the read or after it."""

    def __init__(self, items, name, recorder, rebinds=None, kestrune=None):
        super().__init__(items)
        self.name, self.recorder, self.rebinds, self.kestrune, self.reads = name, recorder, rebinds, kestrune, 0

    def __getitem__(self, index):
        self.recorder.record(f"{self.name}[]", (type(index).__name__, index), {})
        self.reads += 1
        if self.rebinds:
            recorder, name = self.recorder, f"Kestrune.{self.rebinds} bound at read {self.reads}"
            setattr(self.kestrune, self.rebinds, lambda *args: recorder.record(name, args, {}))
        return super().__getitem__(index)


class Amount(Fraction):
    """An amount of another type, whose subtraction and == go into the log
    while a run is traced, and which rounds to its own type."""

    recorder = Recorder()       # a run's own while it is traced

    def __round__(self, ndigits=None):
        return Amount(super().__round__(ndigits))

    def __sub__(self, other):
        Amount.recorder.record("Amount.__sub__", (float(self), float(other)), {})
        return Amount(super().__sub__(other))

    def __eq__(self, other):
        Amount.recorder.record("Amount.__eq__", (float(self), float(other)), {})
        return super().__eq__(other)

    __hash__ = Fraction.__hash__


def exact_lists(recorder, kestrune):
    return [1, 0], [0, 2], [1, 2]


def tuples(recorder, kestrune):
    return (1, 0), (0, 2), (1, 2)


def logged_lists(recorder, kestrune):
    return Logged([1, 0], "bets", recorder), Logged([0, 2], "doubles", recorder), [1, 2]


def logged_all_nonzero(recorder, kestrune):
    return Logged([5, 1], "bets", recorder), Logged((1, 1), "doubles", recorder), Logged([2, 1], "dozens", recorder)


def rebinding_reads(recorder, kestrune):
    return (Logged([1, 0], "bets", recorder, "click_at_base_unit", kestrune), (0, 1),
            Logged([1, 2], "dozens", recorder, "click_on_twelve", kestrune))


def old_way(recorder, kestrune):
    return "Old way", None, Logged([1, 2], "dozens", recorder)


PLANS = {"exact lists": exact_lists, "tuples": tuples, "logged lists": logged_lists,
         "logged, every item not 0": logged_all_nonzero, "reads that rebind the operation": rebinding_reads,
         "chip counts": old_way}

AMOUNTS = {
    "ints": lambda: dict(base_unit=5, initial_balance=100, goal=10, max_loss=25),
    "floats": lambda: dict(base_unit=0.5, initial_balance=10.0, goal=1, max_loss=2.5),
    "a stake of another type": lambda: dict(base_unit=Fraction(5), initial_balance=100, goal=10, max_loss=25),
    "a balance of another type": lambda: dict(base_unit=5, initial_balance=Amount(100), goal=10, max_loss=25),
}


def traced_run(plain, make_plan, amounts):
    """One side's log, and how its run ended: a win, then losses down to the
    stop-loss floor, every pass staking, with the host's round in the
    builtins logging each call with the types it is given."""
    recorder = Recorder()
    real_round = builtins.round

    def logged_round(number, *ndigits):
        recorder.record("round", (type(number).__name__, number, *ndigits), {})
        return real_round(number, *ndigits)

    def window(*args):
        recorder.record("Live_Graph.LiveGraph", args, {})
        return CopyingWindow(recorder, *args)

    def bet_on_dozens(casino, table, option, results, first_round):
        recorder.record("bet_on_dozens", (casino, table, option, list(results), first_round), {})
        return dozens, False, results

    def printed(*values):
        recorder.record("print", tuple(list(value) if isinstance(value, list) else value for value in values), {})

    with pytest.MonkeyPatch.context() as mp:
        fakes = install_fakes(mp, Tarvel, recorder)
        fakes["Live_Graph"] = FakeModule(recorder, "Live_Graph", LiveGraph=window)
        Amount.recorder = recorder
        plan, doubles, dozens = make_plan(recorder, fakes["Kestrune"])
        recorder.answer("Kestrune.max_bets", then=LIMITS)
        recorder.answer("Kestrune.is_light", then=False)
        recorder.answer("Kestrune.can_I_bet", then=True)
        recorder.answer("Kestrune.bet_time_closed", then=True)
        recorder.answer("Kestrune.result_check", 5, then=30)
        recorder.answer("Kestrune.optimize_bet_placement", then=plan if doubles is None else (plan, doubles))
        recorder.answer("Kestrune.find_best_combination", call=lambda *args: {args[3]: 1})
        recorder.answer("Kestrune.format_time", call=lambda seconds: f"{seconds} s")
        mp.setattr(builtins, "round", logged_round)
        mp.delenv("TARVEL_REPORT_SENDER", raising=False)
        arguments = {**ARGUMENTS, **amounts()}
        if plain:
            host = types_namespace(fakes, printed)
            mp.setattr(reference, "bet_on_dozens", lambda _host, *args: bet_on_dozens(*args))
            run = lambda: reference.live_run(host, *(arguments[name] for name in PARAMETERS))  # noqa: E731
        else:
            mp.setattr(Tarvel, "Live_Graph", fakes["Live_Graph"])
            mp.setattr(Tarvel, "bet_on_dozens", bet_on_dozens)
            mp.setattr(Tarvel, "datetime", FixedDate)
            mp.setattr(builtins, "print", printed)
            run = lambda: Tarvel.Tarvel_Strategy(**arguments)  # noqa: E731
        try:
            ended = run()
        except Exception as error:
            ended = type(error), str(error)
        finally:
            Amount.recorder = Recorder()    # comparing the logs compares amounts too
    return recorder.calls, ended, plan


def types_namespace(fakes, printed):
    return types.SimpleNamespace(Kestrune=fakes["Kestrune"], time=fakes["time"], Live_Graph=fakes["Live_Graph"],
                                 pyautogui=fakes["pyautogui"], datetime=FixedDate, print=printed)


@pytest.mark.parametrize("amounts", list(AMOUNTS))
@pytest.mark.parametrize("plan", list(PLANS))
def test_a_staking_run_reads_looks_up_and_rounds_as_the_plain_run_does(plan, amounts):
    calls, ended, _ = traced_run(False, PLANS[plan], AMOUNTS[amounts])
    plain_calls, plain_ended, _ = traced_run(True, PLANS[plan], AMOUNTS[amounts])

    assert ended == plain_ended is None
    assert calls == plain_calls
    names = [name for name, _, _ in calls]
    assert names.count("Kestrune.optimize_bet_placement") == (1 if plan == "chip counts" else 2) * STAKES
    assert "Kestrune.save_data" in names


def test_each_item_of_the_plan_is_read_once_for_its_test_and_once_more_where_used():
    calls, _, bets = traced_run(False, logged_lists, AMOUNTS["ints"])
    first_stake = calls[:[name for name, _, _ in calls].index("Kestrune.click_at_double") + 1]
    reads = [(name, args[1]) for name, args, _ in first_stake if name.endswith("[]")]
    # bets[0] is 1 and doubles[1] is 2: read again; bets[1] and doubles[0] are 0: read once.
    assert reads == [("bets[]", 0), ("bets[]", 0), ("doubles[]", 0), ("bets[]", 1), ("doubles[]", 1),
                     ("doubles[]", 1)]
    assert bets.reads == 3 * STAKES


def rounds_and_stakes(calls):
    return [(name, args) for name, args, _ in calls
            if name == "round" or name in ("Kestrune.optimize_bet_placement", "Kestrune.click_at_base_unit")]


@pytest.mark.parametrize("amounts", ["ints", "floats"])
def test_the_balance_is_rounded_after_the_stake_is_laid_and_never_before(amounts):
    calls, _, _ = traced_run(False, exact_lists, AMOUNTS[amounts])
    kind = {"ints": "int", "floats": "float"}[amounts]
    traced = rounds_and_stakes(calls)
    first_chip = traced.index(next(entry for entry in traced if entry[0] == "Kestrune.click_at_base_unit"))
    # From the statistics window's stake to the first chip: the plan's total,
    # twice, and no other round; the balance after the stake follows the chip.
    stake = AMOUNTS[amounts]()["base_unit"] * 2
    start = first_chip - 5
    assert traced[start:first_chip + 2] == [
        ("round", (kind, stake, 2)),                                   # the window's stake
        ("round", (kind, stake, 2)), ("Kestrune.optimize_bet_placement", traced[start + 2][1]),
        ("round", (kind, stake, 2)), ("Kestrune.optimize_bet_placement", traced[start + 2][1]),
        traced[first_chip],
        ("round", (kind, AMOUNTS[amounts]()["initial_balance"] - stake, 2)),
    ]
