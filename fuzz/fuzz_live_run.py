"""A whole Tarvel_Strategy run against a scripted host whose every answer
(table history, limits, chip plans, clicks, the statistics window, the
screen) comes from the input, and whose settings file the host writes
while the run waits; the host's call at a drawn position raises, which
bounds the run. The run makes the same host calls in the same order as
the plain-Python rendering and ends as it does: None, or the same
exception (never a SystemError, and always through its own traceback
entry); a settings write of the host is never lost (the file is emptied
only once the run has read what is in it); the run keeps no reference to
any of its arguments."""

import builtins
import os

import harness
from harness import atheris, check, check_no_reference_kept, check_same_outcome, counts, mortal, outcome

import reference
from option_codes import OPTION_CODES

from scripted_host import Script, host_modules, number_recipe, on_module, truth_recipe
from values import amount_recipe, any_recipe, make, scalar_recipe

import Tarvel

WORKDIR = harness.workdir("live-run")
os.environ["APPDATA"] = WORKDIR
SETTINGS = os.path.join(WORKDIR, "Orvane_Roulette", "form_data.txt")
os.makedirs(os.path.dirname(SETTINGS), exist_ok=True)

PARAMETERS = ["casino", "table", "currency", "base_unit", "initial_balance", "goal", "max_loss", "number",
              "to_addr", "version", "liveStats"]


def chips(fdp):
    return ("list", [amount_recipe(fdp) for _ in range(3 - fdp.ConsumeIntInRange(0, 3))])


def limits(fdp):
    if fdp.ConsumeIntInRange(0, 7) != 7:
        return ("tuple", [("int", 1000 - fdp.ConsumeIntInRange(0, 1000)) for _ in range(fdp.PickValueInList([6, 6, 6, 7, 8, 5]))])
    return any_recipe(fdp)


def placement(fdp):
    pick = fdp.ConsumeIntInRange(0, 7)
    if pick < 3:
        return ("str", "Old way")
    if pick < 7:
        size = fdp.ConsumeIntInRange(0, 3)
        bets = [("int", fdp.PickValueInList([0, 0, 1, 5, 25])) for _ in range(size)]
        shorter = fdp.ConsumeIntInRange(0, 7) == 0         # now and then a plan that does not add up
        doubles = [("int", fdp.ConsumeIntInRange(0, 2)) for _ in range(size - shorter)]
        return ("tuple", [("list", bets), ("list", doubles)], fdp.ConsumeIntInRange(0, 7) != 0)
    return any_recipe(fdp)


def placement_answers(recipes, then):
    """The planning operation's answers: a plan of chips and doublings is
    asked for twice, and mostly the host gives the same plan again."""
    queue, state = list(recipes), {"again": None}

    def answer(*args):
        if state["again"] is not None:
            recipe, state["again"] = state["again"], None
            return make(recipe[:2])
        recipe = queue.pop(0) if queue else then
        if recipe[0] == "tuple" and len(recipe) == 3:
            state["again"] = recipe if recipe[2] else None
            return make(recipe[:2])
        return make(recipe)

    return answer


def combination(fdp):
    if fdp.ConsumeIntInRange(0, 5) != 5:
        return ("dict", [(("int", fdp.PickValueInList([1, 5, 25])), ("int", fdp.ConsumeIntInRange(0, 3)))
                         for _ in range(fdp.ConsumeIntInRange(0, 2))])
    return any_recipe(fdp)


def screen(fdp):
    if fdp.ConsumeIntInRange(0, 7) != 7:
        return ("tuple", [("int", 1920), ("int", 1080)])
    return any_recipe(fdp)


def text(fdp):
    return ("str", "1 s") if fdp.ConsumeIntInRange(0, 5) != 5 else any_recipe(fdp)


OPERATIONS = {
    "Kestrune.is_light": (truth_recipe, 6), "Kestrune.can_I_bet": (truth_recipe, 8),
    "Kestrune.bet_time_closed": (truth_recipe, 8), "Kestrune.result_check": (number_recipe, 16),
    "Kestrune.max_bets": (limits, 0), "Kestrune.optimize_bet_placement": (placement, 4),
    "Kestrune.find_best_combination": (combination, 2), "Kestrune.get_base_units": (chips, 1),
    "Kestrune.format_time": (text, 0), "pyautogui.size": (screen, 0),
}

SETTINGS_TEXTS = ['{"pause": "2", "mins": 1, "options_Tarvel": "SDFLD"}', '{"pause": 0, "options_Tarvel": "FTW"}',
                  '{"pause": "1", "mins": "0", "options_Tarvel": "FTTL"}', '{"options_Tarvel": "SDFTD"}',
                  "", "null", "[1]", '{"pause": "x"}', '{"pause": 3, "mins": null}', "{", '{"pause": " 1 "}']


def settings_text(fdp):
    if fdp.ConsumeIntInRange(0, 5) != 5:
        return fdp.PickValueInList(SETTINGS_TEXTS)
    return fdp.ConsumeUnicodeNoSurrogates(fdp.ConsumeIntInRange(0, 30))


def arguments(fdp):
    recipes = dict(casino=("str", fdp.PickValueInList(["Orvane", "Orvane", "Stake_us"])),
                   table=("str", fdp.PickValueInList(["Lightning Roulette", "Instant Roulette", "Orvane Simulator"])),
                   currency=("str", "USD"), base_unit=("int", fdp.PickValueInList([1, 5, 5, 25])),
                   initial_balance=("int", 100), goal=("int", fdp.PickValueInList([10, 20, 50])),
                   max_loss=("int", fdp.PickValueInList([20, 50])),
                   number=("list", [("int", fdp.ConsumeIntInRange(0, 3)), ("int", fdp.ConsumeIntInRange(0, 2)),
                                    ("str", fdp.PickValueInList(list(OPTION_CODES)))]),
                   to_addr=("str", "player@example.com"), version=("str", "1.0"), liveStats=truth_recipe(fdp))
    if fdp.ConsumeIntInRange(0, 2) == 0:
        recipes["number"] = ("int", 0)
    for _ in range(fdp.ConsumeIntInRange(0, 2)):
        name = fdp.PickValueInList(PARAMETERS)
        recipes[name] = (amount_recipe(fdp) if name in ("base_unit", "initial_balance", "goal", "max_loss")
                         else scalar_recipe(fdp, dozen_weight=0) if fdp.ConsumeBool() else any_recipe(fdp))
    return recipes


class SettingsFile:
    """The host's side of the settings file: what it held at the start, a
    write at a drawn wait of the run; and a check on every opening of it
    for writing that what it held had been read by the run."""

    def __init__(self, initial, write_at, written):
        self.initial, self.write_at, self.written = initial, write_at, written
        self.waits = 0
        self.last_read = None
        self.lost = []

    def start(self):
        with builtins.open(SETTINGS, "w") as file:
            file.write(self.initial)

    def content(self):
        with builtins.open(SETTINGS) as file:
            return file.read()

    def on_wait(self, seconds):
        if seconds == 0.1:
            self.waits += 1
            if self.waits == self.write_at:
                with builtins.open(SETTINGS, "w") as file:
                    file.write(self.written)

    def open(self, file, mode="r", *args, **kwargs):
        if os.fspath(file) == SETTINGS:
            if "w" in mode:
                held = self.content()
                if held and held != self.last_read:
                    self.lost.append(held)
            else:
                self.last_read = self.content()
        return builtins.open(file, mode, *args, **kwargs)


def scripted(script):
    recorder = script.recorder()
    recorder.answer_with("Kestrune.optimize_bet_placement",
                         placement_answers(*script.tapes["Kestrune.optimize_bet_placement"]))
    return recorder


def on_host(host, settings):
    """The host's waits let its settings write land; the run's opening of
    the settings file goes through `settings`."""
    host.open = settings.open
    sleep = host.time.sleep

    def waiting(seconds):
        sleep(seconds)
        settings.on_wait(seconds)

    host.time.sleep = waiting
    return host


def test_one_input(data):
    fdp = atheris.FuzzedDataProvider(data)
    recipes = arguments(fdp)
    script = Script(fdp, OPERATIONS, fail_limit=500, bound=800)
    settings_script = (settings_text(fdp), fdp.ConsumeIntInRange(0, 6), settings_text(fdp))

    settings = SettingsFile(*settings_script)
    settings.start()
    args = {name: make(recipe) for name, recipe in recipes.items()}
    given = mortal(args.values())
    before = counts(given)
    recorder = scripted(script)
    with on_module(Tarvel, on_host(host_modules(recorder), settings), extra=["open"]):
        got = outcome(lambda: Tarvel.Tarvel_Strategy(**args))
    check(not settings.lost, "a settings write was lost", settings.lost)

    theirs = SettingsFile(*settings_script)
    theirs.start()
    ours = scripted(script)
    plain = {name: make(recipe) for name, recipe in recipes.items()}
    expected = outcome(lambda: reference.live_run(on_host(host_modules(ours), theirs), **plain))

    check_same_outcome(got, expected, "Tarvel.Tarvel_Strategy")
    check(got[0] == "raised" or got[2] is None, "the run returned", got)
    for k, (mine, rendered) in enumerate(zip(recorder.calls, ours.calls, strict=False)):
        check(mine == rendered, "host call", k, mine, rendered)
    check(len(recorder.calls) == len(ours.calls), "host calls", len(recorder.calls), len(ours.calls))
    del got, expected
    recorder.calls.clear()
    check_no_reference_kept(given, before, "Tarvel_Strategy")


if __name__ == "__main__":
    harness.run(test_one_input)
