"""The module's pure functions and estimators written as plain Python, as
their sources describe them: what Tarvel must answer, or raise, for any
input. Host modules come in as arguments, so that both sides meet the same
scripted ones."""

import contextlib
import json
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "plain"))

import reference_estimators as estimators  # noqa: E402
from reference_estimators import get_dozen  # noqa: E402,F401
from option_codes import unknown_option_message  # noqa: E402
from module_texts import (DEFAULT_SENDER, LOST, RECORD_DATE_FORMAT, STRATEGY, TABLE_LIMIT, TIED,  # noqa: E402
                          WINDOW_CAPTION, WINDOW_ICON, WON, countdown, installer_error, target_not_found)


def last_two_hit(lst):
    collected = []
    for entry in reversed(lst):
        if entry == 0:
            continue
        if len(collected) == 2:
            break
        if not collected or entry != collected[-1]:
            collected.append(entry)
    return collected[::-1]


def last_two_losers(lst):
    for entry in reversed(lst):
        if entry != 0:
            losers = [1, 2, 3]
            losers.remove(entry)
            return losers
    return [1, 2, 3]


def two_and_last_one_hit(lst):
    found = [2]
    for entry in reversed(lst):
        if entry == 1 or entry == 3:
            found.append(entry)
            break
    return found


def two_and_last_one_non_hit(lst):
    found = [2]
    for entry in reversed(lst):
        if entry == 1:
            found.append(3)
            break
        elif entry == 3:
            found.append(1)
            break
    return found


def read_data_from_file(file_path):
    if os.stat(file_path).st_size == 0:
        return None
    with open(file_path) as file:
        return json.load(file)


def process_data(data):
    return data.get("pause"), data.get("mins"), data.get("options_Tarvel")


# ---- the bet selection, on the host modules of `host` ------------------------------------
# `host` carries Kestrune and time; the pattern functions and get_dozen are
# the ones above.

# Each pattern by its name, looked up in the module's namespace at each call
# (a host may replace one).
OPTIONS = {
    "FTW": ("last_two_hit", True, [1, 3]),
    "FTTL": ("last_two_losers", False, [1, 3]),
    "SDFTD": ("two_and_last_one_hit", False, [2, 3]),
    "SDFLD": ("two_and_last_one_non_hit", False, [2, 3]),
}


def require_known_option(option):
    for code in OPTIONS:
        if option == code:
            return OPTIONS[code]
    raise ValueError(unknown_option_message(option))


def _fallback(keeps_single_dozen, pair, found):
    if keeps_single_dozen and len(found) == 1:
        seen = found[0]
        return [seen, 2 if seen == 1 else 1]
    return list(pair)


def _append(results, item):
    results.append(item)


def bet_on_dozens(host, casino, table, option, results, first_round):
    pattern_name, keeps_single_dozen, pair = require_known_option(option)

    def pattern(results):
        return globals()[pattern_name](results)

    if not first_round:
        found = pattern(results)
        dozens = [found[0], found[1]] if len(found) >= 2 else _fallback(keeps_single_dozen, pair, found)
        return dozens, first_round, results
    if casino == "Stake_us":
        result = host.Kestrune.result_check(casino, table, 1)
        results.append(get_dozen(result))
        found = pattern(results)
        if len(found) == 2:
            return [found[0], found[1]], False, results
        return _fallback(keeps_single_dozen, pair, found), first_round, results
    for position in range(1, 14):
        host.time.sleep(0.5)
        result = host.Kestrune.result_check(casino, table, position)
        results.append(get_dozen(result))
        found = pattern(results)
        if len(found) == 2:
            break
    dozens = [found[0], found[1]] if len(found) == 2 else _fallback(keeps_single_dozen, pair, found)
    return dozens, False, list(results)[::-1]


# ---- the estimators: the benchmark's rendering, fed the scripted hosts ---------------

@contextlib.contextmanager
def _hosts(percentages, kestrune=None, printed=None):
    """The rendering with these hosts, and its printed lines going to
    `printed` (a global `print` shadows the built-in there)."""
    saved = estimators.Percentages, estimators.Kestrune
    estimators.Percentages = percentages
    if kestrune is not None:
        estimators.Kestrune = kestrune
    if printed is not None:
        estimators.print = printed.append
    try:
        yield
    finally:
        estimators.Percentages, estimators.Kestrune = saved
        vars(estimators).pop("print", None)


def simulator(percentages, base_unit, initial_balance, goal, max_loss):
    with _hosts(percentages):
        return estimators.Tarvel_Simulator(base_unit, initial_balance, goal, max_loss)


def percentage(percentages, base_unit, initial_balance, goal, max_loss, username, already_checked=False,
               printed=None):
    with _hosts(percentages, printed=printed):
        return estimators.Tarvel_Percentage(base_unit, initial_balance, goal, max_loss, username, already_checked)


def optimal_base_unit(percentages, kestrune, casino, table, currency, initial_balance, goal, max_loss, username,
                      printed):
    with _hosts(percentages, kestrune, printed):
        return estimators.Tarvel_Optimal_Base_Unit(casino, table, currency, initial_balance, goal, max_loss, username)


# ---- the installer's three operations ---------------------------------------------------

def _add_code(file_path, code_to_add, target_line, copied, printed):
    """The insertion with `copied` lines after the anchor copied in front of
    the text (0: the anchor's line break removed instead); printed lines go
    to `printed`."""
    try:
        with open(file_path, "r") as file:
            lines = file.readlines()
        new_lines = []
        code_added = False
        for i, line in enumerate(lines):
            new_lines.append(line)
            if not code_added and target_line in line:
                if copied == 0:
                    if line.endswith("\n"):
                        new_lines[-1] = line.rstrip("\n")
                elif i + copied < len(lines):
                    new_lines.extend(lines[i + 1:i + 1 + copied])
                new_lines.append(code_to_add)
                code_added = True
        if not code_added:
            printed.append(target_not_found(target_line))
            return
        with open(file_path, "w") as file:
            for piece in new_lines:
                file.write(piece)
    except Exception as e:
        printed.append(installer_error(e))


def add_code_after_line(file_path, code_to_add, target_line, printed):
    _add_code(file_path, code_to_add, target_line, 0, printed)


def add_code_after_two_lines(file_path, code_to_add, target_line, printed):
    _add_code(file_path, code_to_add, target_line, 1, printed)


def add_code_after_three_lines(file_path, code_to_add, target_line, printed):
    _add_code(file_path, code_to_add, target_line, 3, printed)


def install_step(operation, file_path, code, target_line, printed):
    """One step of the installer's module body: `operation` (one of the three
    above), unless the file holds `code` already. A file that cannot be read
    or decoded counts as not holding it, and the operation reports why; any
    other failure of the check is reported as the operations report theirs,
    and the step is left out, as for a text that may be there."""
    try:
        with open(file_path, "r") as file:
            due = code not in file.read()
    except (OSError, ValueError):
        due = True
    except Exception as e:
        printed.append(installer_error(e))
        due = False
    if due:
        operation(file_path, code, target_line, printed)


# ---- the live run, on the host modules of `host` ----------------------------------------
# `host` carries Kestrune, time, datetime, pyautogui, Live_Graph and print;
# os, json and open are the interpreter's. The run is the module's own
# order of steps, host call for host call.

def _no_pause(value):
    for no_pause in (None, False, "", " ", "0"):
        if value == no_pause:
            return True
    return False


def run_settings_from(data):
    first = process_data(data)[0]
    pause = 0 if _no_pause(first) else int(first)
    pause_time = int(process_data(data)[1]) if pause != 0 else 0
    option = process_data(data)[2]
    return [pause, pause_time, option]


def settings_from_file(host):
    directory = os.path.join(os.environ["APPDATA"], "Orvane_Roulette")
    os.makedirs(directory, exist_ok=True)
    file_path = os.path.join(directory, "form_data.txt")
    data = read_data_from_file(file_path)
    while data is None:
        host.time.sleep(0.1)
        data = read_data_from_file(file_path)
    with open(file_path, "w"):
        pass
    return run_settings_from(data)


def _cannot_move(balance, bet_amount):
    """The module's own guard against a stake too small to move the balance:
    unseen, so made only on plain ints and floats, with their own rounding."""
    if type(balance) not in (int, float) or type(bet_amount) not in (int, float):
        return False
    return (balance - bet_amount).__round__(2) == balance


class _Run:
    def __init__(self, host, casino, table, currency, base_unit, initial_balance, goal, max_loss, number, to_addr,
                 version, liveStats):
        self.host, self.kestrune = host, host.Kestrune
        self.casino, self.table, self.currency, self.base_unit = casino, table, currency, base_unit
        self.initial_balance, self.goal, self.max_loss = initial_balance, goal, max_loss
        self.number, self.to_addr, self.version, self.liveStats = number, to_addr, version, liveStats

    def says(self, operation):
        return bool(getattr(self.kestrune, operation)(self.casino, self.table))

    def window(self):
        """live_graph, or the error of reading it unbound: start-up found
        liveStats false and never made it."""
        try:
            return self.live_graph
        except AttributeError:
            raise UnboundLocalError(
                "cannot access local variable 'live_graph' where it is not associated with a value") from None

    # -- start-up ---------------------------------------------------------------------
    def start_up(self):
        self.bet_amount = round(2 * self.base_unit, 2)
        if not self.bet_amount > 0:
            raise ValueError(f"base_unit {self.base_unit!r} gives a stake per spin of {self.bet_amount!r}; "
                             "it must be greater than 0")
        self.start = self.host.time.time()
        number = self.number
        if number == 0:
            number = settings_from_file(self.host)
        self.pause, self.pause_time, self.option = number[0], number[1], number[2]
        require_known_option(self.option)
        self.screen_width, self.screen_height = self.host.pyautogui.size()
        self.balance = round(self.initial_balance, 2)
        self.max_dozen = self.kestrune.max_bets(self.casino, self.table)[5]
        self.first_round, self.pause_now, self.results, self.spin, self.spins, self.balances = \
            True, False, [], 1, [], []
        muted = spoken = False
        while self.says("is_light"):
            if not muted:
                self.kestrune.mute(self.casino, self.table)
                muted = True
            if not spoken:
                self.kestrune.speak_message()
                self.host.time.sleep(7)
                self.kestrune.speak_message()
                spoken = True
        # Every `if liveStats:` tests liveStats anew.
        if self.liveStats:
            self.live_graph = self.host.Live_Graph.LiveGraph(WINDOW_CAPTION, STRATEGY, WINDOW_ICON,
                                                             self.initial_balance)
            self.window().update_graph(STRATEGY, [0], [self.initial_balance], 0)
            self.window().keep_alive()

    # -- the loop -----------------------------------------------------------------------
    def may_play(self):
        return (self.balance >= self.initial_balance - self.max_loss + self.bet_amount
                and self.balance < self.initial_balance + self.goal
                and round(self.bet_amount / 2, 2) <= self.max_dozen)

    def add_sample(self):
        _append(self.spins, self.spin - 1)
        _append(self.balances, self.balance)

    def select_dozens(self):
        self.dozens, self.first_round, self.results = bet_on_dozens(
            self.host, self.casino, self.table, self.option, self.results, self.first_round)

    def publish_progress(self):
        # update_graph is read before its arguments are made
        self.window().update_graph(STRATEGY, self.spins, self.balances, round(self.bet_amount, 2))
        self.window().keep_alive()

    def select_and_stake(self):
        self.add_sample()
        if self.liveStats:
            self.publish_progress()
        self.select_dozens()
        self.host.print(self.results)
        if self.first_round:
            return
        if self.pause_now:
            self.take_pause()
        if self.first_round:        # asked again, paused or not
            return
        if _cannot_move(self.balance, self.bet_amount):
            raise ValueError(f"base_unit {self.base_unit!r} gives a stake per spin of {self.bet_amount!r}, too small "
                             f"to move a balance near initial_balance {self.initial_balance!r}")
        self.place_stake()
        self.balance = round(self.balance - self.bet_amount, 2)

    def settle(self):
        self.spin += 1
        self.results.append(get_dozen(self.result))
        if get_dozen(self.result) in self.dozens:
            self.balance = round(self.balance + 3 * self.bet_amount / 2, 2)
        if self.pause != 0:
            if round((self.spin - 1) % self.pause, 2) == 0:
                self.pause_now = True

    def play_pass(self):
        if self.says("can_I_bet"):
            self.select_and_stake()
        self.host.time.sleep(1)
        if self.says("bet_time_closed") and self.says("can_I_bet"):
            self.result = self.kestrune.result_check(self.casino, self.table, 1)
            if not self.first_round:
                self.settle()

    # -- the stake ----------------------------------------------------------------------
    def plan(self):
        return self.kestrune.optimize_bet_placement(self.casino, self.table, self.currency, 2,
                                                    round(self.bet_amount, 2), self.version)

    def select_chip(self, unit):
        self.kestrune.click_at_base_unit(self.casino, self.table, self.currency, unit, self.balance,
                                         self.initial_balance, self.version)

    def lay_on_both_dozens(self):
        for which in (0, 1):
            self.kestrune.click_on_twelve(self.casino, self.table, self.dozens[which])
            self.host.time.sleep(0.01)

    def place_stake(self):
        if self.plan() == "Old way":
            unit_counts_dict = self.kestrune.find_best_combination(self.casino, self.table, self.currency,
                                                                   round(self.bet_amount / 2, 2), self.version)
            for entry in unit_counts_dict.items():
                base_unit_1, count = entry
                self.select_chip(base_unit_1)
                for _ in range(count):
                    self.lay_on_both_dozens()
            return
        bets, doubles = self.plan()
        for i in range(len(bets)):
            if bets[i] != 0:
                self.kestrune.click_at_base_unit(self.casino, self.table, self.currency, bets[i], self.balance,
                                                 self.initial_balance, self.version)
                self.host.time.sleep(0.01)
                self.lay_on_both_dozens()
            if doubles[i] != 0:
                for _ in range(doubles[i]):
                    if self.casino == "Stake_us":
                        self.host.time.sleep(0.5)
                    self.kestrune.click_at_double(self.casino, self.table, self.initial_balance, self.version)
                    self.host.time.sleep(0.5)

    # -- the pause ----------------------------------------------------------------------
    def take_pause(self):
        click = True
        base_units_available = self.kestrune.get_base_units(self.casino, self.table, self.currency)
        self.kestrune.click_at_base_unit(self.casino, self.table, self.currency, min(base_units_available),
                                         self.balance, self.initial_balance, self.version)
        if self.liveStats:
            for tick in range(self.pause_time * 60):
                if self.casino != "Stake_us" and self.table != "Instant Roulette":
                    light = self.kestrune.is_light(self.casino, self.table)   # tested where each branch tests it
                    if light and click:
                        if tick > 300:
                            self.kestrune.click_on_black(self.casino, self.table)
                            self.host.time.sleep(0.2)
                            self.kestrune.click_at_undo(self.casino, self.table, self.balance, self.initial_balance)
                        click = False
                    elif not light:
                        click = True
                minutes, seconds = divmod(self.pause_time * 60 - tick, 60)
                self.window().update_graph(countdown(minutes, seconds), self.spins, self.balances, self.bet_amount)
                self.window().keep_alive()
                self.host.time.sleep(0.8)
            self.window().update_graph(STRATEGY, self.spins, self.balances, self.bet_amount)
            self.window().keep_alive()
        if self.table != "Instant Roulette" and self.table != "Orvane Simulator":
            if self.says("bet_time_closed"):
                self.results, self.first_round = [], True
                if self.says("can_I_bet"):
                    self.select_dozens()
        self.kestrune.click_at(self.screen_width / 2, self.screen_height / 2)
        self.host.time.sleep(0.01)
        self.kestrune.click_at(self.screen_width / 2, self.screen_height / 2)
        self.pause_now = False

    # -- the end ------------------------------------------------------------------------
    def outcome(self):
        if self.balance >= self.initial_balance + self.goal:
            return WON
        if (self.balance < self.initial_balance - self.max_loss + round(self.bet_amount, 2)
                and self.balance != self.initial_balance):
            return LOST
        if round(self.bet_amount / 2, 2) > self.max_dozen:
            return TABLE_LIMIT
        return TIED

    def finish(self):
        self.add_sample()
        if self.liveStats:
            self.publish_progress()
        result = self.outcome()
        end = self.host.time.time()
        total_time = self.kestrune.format_time(int(end - self.start))
        formatted_date = self.host.datetime.now().date().strftime(RECORD_DATE_FORMAT)
        self.kestrune.save_balance(self.spins)
        self.kestrune.save_balance(self.balances)
        row = []
        for value in (formatted_date, self.casino, STRATEGY, self.base_unit, self.initial_balance, self.goal,
                      self.balance, result, total_time):
            _append(row, value)
        self.kestrune.save_data(row)
        sender = os.environ.get("TARVEL_REPORT_SENDER", DEFAULT_SENDER)
        self.kestrune.send_email(self.casino, self.table, self.to_addr, result, self.currency, self.base_unit,
                                 self.initial_balance, self.balance, self.goal, total_time, STRATEGY,
                                 from_addr=sender)
        if self.liveStats:
            self.window().run()


def live_run(host, casino, table, currency, base_unit, initial_balance, goal, max_loss, number, to_addr, version,
             liveStats):
    run = _Run(host, casino, table, currency, base_unit, initial_balance, goal, max_loss, number, to_addr, version,
               liveStats)
    run.start_up()
    while run.may_play():
        run.play_pass()
    run.finish()
