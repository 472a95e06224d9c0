"""Table automation and support services of the Orvane roulette host.

This host works a simulated single-zero roulette table instead of a casino
web page.  The table runs on a clock: each spin opens for bets for
``bet_window`` seconds, closes while the ball spins for ``spin_duration``
seconds, and its winning number is shown the moment the next spin opens for
bets.  For the first ``light_duration`` seconds of every betting window the
table flashes the winning number just shown (the *light state*).  Nothing
runs in the background: the table works out where it is in its cycle from
the clock's time whenever an operation is called, draws the numbers of the
spins that have been decided since, and settles the chips laid on them.

Each table keeps a balance of its own (the casino's balance): chips are
taken off it when they are laid, and a winning dozen pays three times its
stake back when the spin's number is drawn.  ``table_balance`` reads it.

The waiting operations (``can_I_bet``, ``bet_time_closed`` and the first
chip selection of a stake) wait on the configured clock, as the screen
automation waits for the table.  With a ``VirtualClock`` shared with the
strategy module a run of hours plays in moments::

    clock = VirtualClock()
    Kestrune.configure(clock=clock, output_dir="out", seed=7)
    Tarvel.time = clock
"""

import csv
import datetime
import email.message
import email.utils
import functools
import itertools
import math
import numbers
import os
import random
import tempfile
import time as _time
from collections import deque
from dataclasses import dataclass, field, replace
from decimal import Decimal
from pathlib import Path

DEFAULT_CASINO = "Orvane"
DEFAULT_TABLE = "Orvane Simulator"
DEFAULT_SENDER = "reports@orvane-roulette.example"

# Order of the stake limits that max_bets reports; element 5 is one dozen.
LIMIT_NAMES = ("straight", "split", "street", "corner", "line", "dozen",
               "column", "even money")
DOZEN_LIMIT = LIMIT_NAMES.index("dozen")
EVEN_LIMIT = LIMIT_NAMES.index("even money")

RED_NUMBERS = frozenset({1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27,
                         30, 32, 34, 36})
BLACK_NUMBERS = frozenset(range(1, 37)) - RED_NUMBERS

PLAN_MODES = ("auto", "doubling", "old")

# Margin added to waits so that the table is safely past a phase boundary
# when the wait ends, whatever the rounding of the clock's float time.
_WAIT_MARGIN = 1e-4
_MAX_WAIT_STEPS = 1000


class TableError(RuntimeError):
    """The table refused an action (betting closed, no chip, limit...)."""


class UnknownTableError(KeyError):
    """No table of that name at that casino."""

    def __str__(self):
        return str(self.args[0]) if self.args else ""


@dataclass(frozen=True)
class TableSettings:
    """Settings of one simulated table.

    ``plan`` chooses what ``optimize_bet_placement`` answers: "old" always
    "Old way"; "doubling" a chip-and-doubling plan whenever one exists;
    "auto" such a plan only when it takes fewer clicks than laying the chips
    one by one.
    """

    chips: tuple = (0.1, 0.5, 1, 2, 5, 25, 100)
    limits: tuple = (50, 100, 150, 200, 300, 500, 500, 1000)
    bet_window: float = 15.0
    spin_duration: float = 12.0
    light_duration: float = 3.0
    lead_in: float = 0.0
    min_time_left: float = 5.0
    wait_timeout: float = 60.0
    read_time: float = 0.02
    plan: str = "auto"
    max_doublings: int = 4
    balance: float = 1000
    history: tuple = None
    history_length: int = 20
    upcoming: tuple = ()

    def __post_init__(self):
        if not self.chips:
            raise ValueError("a table needs at least one chip value")
        chips = [Decimal(str(c)) for c in self.chips]
        if any(c <= 0 for c in chips) or len(set(chips)) != len(chips):
            raise ValueError(f"chip values must be positive and distinct: {self.chips}")
        if len(self.limits) <= EVEN_LIMIT:
            raise ValueError(f"limits need {len(LIMIT_NAMES)} values: {LIMIT_NAMES}")
        if self.bet_window <= 0 or self.spin_duration <= 0:
            raise ValueError("bet_window and spin_duration must be positive")
        if not 0 <= self.light_duration < self.bet_window:
            raise ValueError("light_duration must lie within the betting window")
        if not 0 <= self.min_time_left <= self.bet_window:
            raise ValueError("min_time_left must lie within the betting window")
        if not 0 <= self.lead_in < self.bet_window + self.spin_duration:
            raise ValueError("lead_in must be shorter than one spin")
        if self.wait_timeout < 0 or self.read_time < 0:
            raise ValueError("wait_timeout and read_time must not be negative")
        if self.plan not in PLAN_MODES:
            raise ValueError(f"plan must be one of {PLAN_MODES}, not {self.plan!r}")
        if self.history is not None and any(
                not _is_int(n) or not 0 <= n <= 36 for n in self.history):
            raise ValueError(f"history numbers must be 0 to 36: {self.history}")
        if any(not _is_int(n) or not 0 <= n <= 36 for n in self.upcoming):
            raise ValueError(f"upcoming numbers must be 0 to 36: {self.upcoming}")

    @property
    def period(self):
        return self.bet_window + self.spin_duration


_DEFAULT_TABLES = {
    (DEFAULT_CASINO, DEFAULT_TABLE): TableSettings(),
    (DEFAULT_CASINO, "Orvane High Roller"): TableSettings(
        chips=(1, 5, 10, 25, 100, 500),
        limits=(200, 400, 600, 800, 1200, 5000, 5000, 10000),
        bet_window=12.0,
        spin_duration=10.0,
        plan="doubling",
        balance=10000,
    ),
}


@dataclass
class _Spin:
    """Chips laid on one spin, and the actions that undo can take back."""

    index: int
    stakes: dict = field(default_factory=dict)
    actions: list = field(default_factory=list)

    def total(self):
        return sum(self.stakes.values(), Decimal(0))


class SimulatedTable:
    """One table session; made on the first operation that names it."""

    def __init__(self, casino, name, settings, clock, rng):
        self.casino = casino
        self.name = name
        self.settings = settings
        self.clock = clock
        self.rng = rng
        self.t0 = clock.time()
        self.base = self.t0 + settings.lead_in
        self.balance = Decimal(str(settings.balance))
        if settings.history is not None:
            past = list(reversed(settings.history))
        else:
            past = [rng.randrange(37) for _ in range(settings.history_length)]
        self.history = past              # oldest first, newest last
        self.upcoming = deque(settings.upcoming)
        self.next_spin = self.spin_at(self.t0)  # first spin not yet decided
        self.spins = {}                  # spin index -> _Spin with chips on it
        self.settled = []                # one dict per spin that carried chips
        self.selected = None             # (Decimal, chip value as offered)
        self.muted = False
        self.clicks = []                 # (time, action, detail) in order

    # --- the cycle ------------------------------------------------------
    def spin_at(self, t):
        return math.floor((t - self.base) / self.settings.period)

    def opens_at(self, spin):
        return self.base + spin * self.settings.period

    def closes_at(self, spin):
        return self.opens_at(spin) + self.settings.bet_window

    def state(self):
        """(spin, betting open?, seconds into the spin) at the clock's time."""
        self.sync()
        t = self.clock.time()
        spin = self.spin_at(t)
        pos = t - self.opens_at(spin)
        return spin, pos < self.settings.bet_window, pos

    def sync(self):
        """Draw and settle every spin decided by the clock's time."""
        current = self.spin_at(self.clock.time())
        while self.next_spin < current:
            self._decide(self.next_spin)
            self.next_spin += 1

    def _decide(self, index):
        number = self.upcoming.popleft() if self.upcoming else self.rng.randrange(37)
        self.history.append(number)
        spin = self.spins.pop(index, None)
        if spin is None or not spin.stakes:
            return
        payout = Decimal(0)
        for spot, stake in spin.stakes.items():
            if spot in (1, 2, 3) and dozen_of(number) == spot:
                payout += 3 * stake
            elif spot == "black" and number in BLACK_NUMBERS:
                payout += 2 * stake
        self.balance += payout
        self.settled.append({"spin": index, "number": number,
                             "stakes": dict(spin.stakes), "payout": payout})

    def _observe(self):
        """A look at the table: it takes the screen reading time."""
        if self.settings.read_time:
            self.clock.sleep(self.settings.read_time)
        return self.state()

    def _wait_until(self, target):
        for _ in range(_MAX_WAIT_STEPS):
            now = self.clock.time()
            if now >= target:
                self.sync()
                return
            self.clock.sleep(target - now + _WAIT_MARGIN)
        raise RuntimeError(f"the clock did not reach {target} while waiting")

    def wait_for_open(self, limit):
        spin, is_open, _ = self.state()
        if is_open:
            return True
        target = self.opens_at(spin + 1)
        return self._wait_within(target, limit)

    def wait_for_close(self, limit):
        spin, is_open, _ = self.state()
        if not is_open:
            return True
        return self._wait_within(self.closes_at(spin), limit)

    def _wait_within(self, target, limit):
        if target - self.clock.time() <= limit:
            self._wait_until(target)
            return True
        if limit:
            self.clock.sleep(limit)
        return False

    # --- chips ----------------------------------------------------------
    def chip(self, unit):
        if not _is_number(unit):
            raise TypeError(f"chip value must be a number, not {type(unit).__name__}")
        wanted = Decimal(str(unit))
        for value in self.settings.chips:
            if Decimal(str(value)) == wanted:
                return wanted, value
        raise ValueError(f"{self.name} has no chip of {unit}; "
                         f"its chips are {list(self.settings.chips)}")

    def open_spin(self, action):
        spin, is_open, _ = self.state()
        if not is_open:
            raise TableError(f"{action}: betting on {self.name} is closed "
                             f"(spin {spin} is being decided)")
        return self.spins.setdefault(spin, _Spin(spin))

    def lay(self, spot, limit_index):
        if self.selected is None:
            raise TableError(f"no chip is selected on {self.name}")
        spin = self.open_spin(f"chip on {spot}")
        amount = self.selected[0]
        self._check_limits(spin, {spot: spin.stakes.get(spot, Decimal(0)) + amount},
                           amount, limit_index)
        spin.stakes[spot] = spin.stakes.get(spot, Decimal(0)) + amount
        spin.actions.append(("chip", spot, amount))
        self.balance -= amount
        self.log("chip", (spot, self.selected[1]))

    def double(self):
        spin = self.open_spin("double")
        if not spin.stakes:
            self.log("double", "nothing to double")
            return
        added = spin.total()
        doubled = {spot: 2 * stake for spot, stake in spin.stakes.items()}
        self._check_limits(spin, doubled, added, None)
        spin.actions.append(("double", dict(spin.stakes), added))
        spin.stakes = doubled
        self.balance -= added
        self.log("double", {s: str(v) for s, v in doubled.items()})

    def undo(self):
        spin = self.open_spin("undo")
        if not spin.actions:
            self.log("undo", "nothing to undo")
            return
        action = spin.actions.pop()
        if action[0] == "chip":
            _, spot, amount = action
            spin.stakes[spot] -= amount
            if not spin.stakes[spot]:
                del spin.stakes[spot]
            self.balance += amount
        else:
            _, before, added = action
            spin.stakes = before
            self.balance += added
        self.log("undo", action[0])

    def _check_limits(self, spin, new_stakes, cost, limit_index):
        limits = self.settings.limits
        for spot, stake in new_stakes.items():
            index = limit_index if limit_index is not None else (
                DOZEN_LIMIT if spot in (1, 2, 3) else EVEN_LIMIT)
            if stake > Decimal(str(limits[index])):
                raise TableError(f"stake {stake} on {spot} is over the {self.name} "
                                 f"limit of {limits[index]}")
        if cost > self.balance:
            raise TableError(f"balance {self.balance} at {self.name} "
                             f"does not cover {cost}")

    def log(self, action, detail=None):
        self.clicks.append((self.clock.time(), action, detail))


class _Host:
    def __init__(self):
        self.clock = _time
        self.output_dir = None
        self.seed = None
        self.registry = dict(_DEFAULT_TABLES)
        self.tables = {}
        self.screen_clicks = []
        self.spoken = []
        self.outbox = []
        self.pending_spins = None       # the first of save_balance's two calls


_host = _Host()


# --- configuration ------------------------------------------------------

def configure(*, output_dir=None, clock=None, seed=None):
    """Set up the host; every table session starts afresh afterwards.

    output_dir: folder for the record files and the ``outbox`` folder of
        e-mail reports (default: $ORVANE_HOST_OUTPUT, or "orvane_host" in the
        system's temporary folder).
    clock: an object with ``time()`` and ``sleep(seconds)`` (default: the
        ``time`` module); give the strategy module the same one.
    seed: makes each table's past and future numbers reproducible.
    Options not given keep their current value.
    """
    if clock is not None:
        if not (callable(getattr(clock, "time", None))
                and callable(getattr(clock, "sleep", None))):
            raise TypeError("clock needs time() and sleep(seconds)")
        _host.clock = clock
    if output_dir is not None:
        _host.output_dir = Path(output_dir)
    if seed is not None:
        _host.seed = seed
    _host.tables.clear()


def reset():
    """Back to the start: real time, default folders and tables, no seed."""
    global _host
    _host = _Host()


def register_table(casino, table, **settings):
    """Add a table, or change settings of a known one (see TableSettings)."""
    base = _host.registry.get((casino, table), TableSettings())
    if "chips" in settings:
        settings["chips"] = tuple(settings["chips"])
    if "limits" in settings:
        settings["limits"] = tuple(settings["limits"])
    for key in ("history", "upcoming"):
        if settings.get(key) is not None:
            settings[key] = tuple(settings[key])
    _host.registry[(casino, table)] = replace(base, **settings)
    _host.tables.pop((casino, table), None)
    return _host.registry[(casino, table)]


def tables():
    """The known (casino, table) names."""
    return list(_host.registry)


def get_table(casino, table):
    """The running session of a table, made on first use."""
    key = (casino, table)
    session = _host.tables.get(key)
    if session is None:
        try:
            settings = _host.registry[key]
        except (KeyError, TypeError):
            known = ", ".join(f"{c!r}/{t!r}" for c, t in _host.registry)
            raise UnknownTableError(
                f"no table {table!r} at casino {casino!r}; known tables: {known}"
            ) from None
        if _host.seed is None:
            rng = random.Random()
        else:
            rng = random.Random(f"{_host.seed}|{casino}|{table}")
        session = SimulatedTable(casino, table, settings, _host.clock, rng)
        _host.tables[key] = session
    session.sync()
    return session


def table_balance(casino, table):
    """The casino's balance at that table, as a float of its exact value."""
    return float(get_table(casino, table).balance)


def output_dir():
    if _host.output_dir is not None:
        path = _host.output_dir
    elif os.environ.get("ORVANE_HOST_OUTPUT"):
        path = Path(os.environ["ORVANE_HOST_OUTPUT"])
    else:
        path = Path(tempfile.gettempdir()) / "orvane_host"
    path.mkdir(parents=True, exist_ok=True)
    return path


def screen_clicks():
    """The (time, x, y) of every click_at so far."""
    return list(_host.screen_clicks)


def spoken_messages():
    return list(_host.spoken)


# --- table operations ---------------------------------------------------

def max_bets(casino, table):
    """The table's stake limits in the order of LIMIT_NAMES (5: one dozen)."""
    return list(get_table(casino, table).settings.limits)


def is_light(casino, table):
    t = get_table(casino, table)
    _, is_open, pos = t._observe()
    return is_open and pos < t.settings.light_duration


def can_I_bet(casino, table):
    """True when betting is open; waits (up to the table's wait_timeout)
    while the ball spins.  The number of the spin that closed is readable
    as soon as betting opens again."""
    t = get_table(casino, table)
    t._observe()
    return t.wait_for_open(t.settings.wait_timeout)


def bet_time_closed(casino, table):
    """True when betting on the current spin has closed; waits (up to the
    table's wait_timeout) while betting is open."""
    t = get_table(casino, table)
    t._observe()
    return t.wait_for_close(t.settings.wait_timeout)


def result_check(casino, table, position):
    """The winning number at ``position`` of the shown history, 1 = newest."""
    t = get_table(casino, table)
    t._observe()
    if not _is_int(position):
        raise TypeError(f"position must be an integer, not {type(position).__name__}")
    shown = min(len(t.history), t.settings.history_length)
    if not 1 <= position <= shown:
        raise IndexError(f"{t.name} shows positions 1 to {shown}, not {position}")
    return t.history[-position]


def get_base_units(casino, table, currency):
    _check_text(currency, "currency")
    return list(get_table(casino, table).settings.chips)


def click_at_base_unit(casino, table, currency, unit, balance, initial_balance, version):
    """Select the chip of value ``unit``.

    A stake is only begun in a betting window with at least the table's
    min_time_left seconds to go: selecting a chip while nothing lies on the
    table waits for the next window when betting is closed or about to close.
    """
    _check_text(currency, "currency")
    _check_number(balance, "balance")
    _check_number(initial_balance, "initial_balance")
    t = get_table(casino, table)
    chip = t.chip(unit)
    spin, is_open, pos = t.state()
    laid = t.spins.get(spin)
    starting = laid is None or not laid.stakes
    if not is_open or (starting and t.settings.bet_window - pos < t.settings.min_time_left):
        t._wait_until(t.opens_at(spin + 1))
    t.selected = chip
    t.log("select", chip[1])


def click_on_twelve(casino, table, dozen):
    t = get_table(casino, table)
    if not _is_int(dozen) or dozen not in (1, 2, 3):
        raise ValueError(f"dozen must be 1, 2 or 3, not {dozen!r}")
    t.lay(dozen, DOZEN_LIMIT)


def click_on_black(casino, table):
    get_table(casino, table).lay("black", EVEN_LIMIT)


def click_at_undo(casino, table, balance, initial_balance):
    _check_number(balance, "balance")
    _check_number(initial_balance, "initial_balance")
    get_table(casino, table).undo()


def click_at_double(casino, table, initial_balance, version):
    _check_number(initial_balance, "initial_balance")
    get_table(casino, table).double()


def click_at(x, y):
    _check_number(x, "x")
    _check_number(y, "y")
    _host.screen_clicks.append((_host.clock.time(), x, y))


def optimize_bet_placement(casino, table, currency, dozens, stake, version):
    """A plan (bets, doubles) for ``stake`` spread over ``dozens`` dozens, or
    "Old way" when the table's plan setting or the stake calls for laying
    the chips one by one (find_best_combination)."""
    _check_text(currency, "currency")
    if not _is_int(dozens) or dozens < 1:
        raise ValueError(f"number of dozens must be a positive integer, not {dozens!r}")
    _check_number(stake, "stake")
    t = get_table(casino, table)
    settings = t.settings
    if settings.plan == "old" or stake <= 0:
        return "Old way"
    per_dozen = Decimal(str(stake)) / dozens
    plan = _doubling_plan(settings.chips, per_dozen, settings.max_doublings)
    if plan is None:
        return "Old way"
    if settings.plan == "auto":
        combination = _combination(settings.chips, per_dozen)
        if combination is not None:
            old_clicks = len(combination) + dozens * sum(combination.values())
            if plan_clicks(plan, dozens) >= old_clicks:
                return "Old way"
    return plan


def find_best_combination(casino, table, currency, per_dozen, version):
    """Chip value -> count, largest chip first, adding up to ``per_dozen``."""
    _check_text(currency, "currency")
    _check_number(per_dozen, "per_dozen")
    t = get_table(casino, table)
    combination = _combination(t.settings.chips, Decimal(str(per_dozen)))
    if combination is None:
        raise ValueError(f"{per_dozen} cannot be made of the {t.name} chips "
                         f"{list(t.settings.chips)}")
    return combination


def plan_clicks(plan, dozens=2):
    """Clicks needed to lay a (bets, doubles) plan on ``dozens`` dozens."""
    bets, doubles = plan
    return sum(dozens + 1 for b in bets if b) + sum(doubles)


def lay_out(plan):
    """The stake per dozen that laying a (bets, doubles) plan leaves."""
    amount = Decimal(0)
    for bet, times in zip(*plan, strict=True):
        amount = (amount + Decimal(str(bet))) * 2 ** times
    return amount


def _doubling_plan(chips, per_dozen, max_doublings):
    best = None
    for chip in sorted(chips, key=lambda c: Decimal(str(c)), reverse=True):
        count = per_dozen / Decimal(str(chip))
        if count != count.to_integral_value() or count < 1:
            continue
        bits = format(int(count), "b")
        if len(bits) - 1 > max_doublings:
            continue
        bets, doubles = [chip], [0]
        for bit in bits[1:]:
            doubles[-1] += 1
            if bit == "1":
                bets.append(chip)
                doubles.append(0)
        plan = (bets, doubles)
        if best is None or plan_clicks(plan) < plan_clicks(best):
            best = plan
    return best


def _combination(chips, amount):
    """Greedy over the chips, largest first.  When greedy is left with a
    rest it cannot make, a few chips fewer of the larger values are tried.
    None when the amount cannot be made."""
    if amount < 0:
        return None
    order = sorted(chips, key=lambda c: Decimal(str(c)), reverse=True)
    values = [Decimal(str(c)) for c in order]

    @functools.lru_cache(maxsize=None)
    def search(i, rest):
        if rest == 0:
            return ()
        if i == len(values):
            return None
        most = int(rest // values[i])
        for count in range(most, max(most - 8, -1), -1):
            found = search(i + 1, rest - count * values[i])
            if found is not None:
                return ((order[i], count),) + found if count else found
        return None

    found = search(0, amount)
    return None if found is None else dict(found)


# --- support operations -------------------------------------------------

def mute(casino, table):
    t = get_table(casino, table)
    t.muted = True
    t.log("mute")


def speak_message():
    text = "Auto betting starts as soon as the table is ready."
    _host.spoken.append((_host.clock.time(), text))


def format_time(duration):
    """Whole seconds as text such as "0h 01m 15s"."""
    _check_number(duration, "duration")
    seconds = int(duration)
    if seconds < 0:
        raise ValueError(f"duration must not be negative: {duration}")
    hours, rest = divmod(seconds, 3600)
    minutes, seconds = divmod(rest, 60)
    return f"{hours}h {minutes:02d}m {seconds:02d}s"


RUN_COLUMNS = ("date", "casino", "strategy", "base_unit", "initial_balance",
               "goal", "balance", "result", "duration")


BALANCE_COLUMNS = ("run", "spin", "balance")


def save_balance(values):
    """Record a run's statistics in balances.csv.

    The run hands them over in two calls: its spin counts, then its balances,
    one of each per sample. The first call is kept; the second appends one
    row per sample (under a header on a new file), each with the number of
    its run in the file: 1 for the file's first run, then 2, and so on, so
    that a run starts where that number changes.
    """
    values = list(values)
    if _host.pending_spins is None:
        _host.pending_spins = values
        return output_dir() / "balances.csv"
    spins, _host.pending_spins = _host.pending_spins, None
    if len(spins) != len(values):
        raise ValueError(f"{len(spins)} spin counts for {len(values)} balances")
    path = output_dir() / "balances.csv"
    new = not path.exists() or path.stat().st_size == 0
    run = 1 if new else _last_run(path) + 1
    with open(path, "a", newline="", encoding="utf-8") as f:
        writer = csv.writer(f)
        if new:
            writer.writerow(BALANCE_COLUMNS)
        writer.writerows((run, spin, balance) for spin, balance in zip(spins, values, strict=True))
    return path


def _last_run(path):
    """The run number of the last row of balances.csv (0 when there is none)."""
    with open(path, newline="", encoding="utf-8") as f:
        last = deque(csv.reader(f), maxlen=1)
    try:
        return int(last[0][0])
    except (IndexError, ValueError):
        return 0


def save_data(row):
    """Append a run's summary row to runs.csv (header on a new file)."""
    row = list(row)
    if len(row) != len(RUN_COLUMNS):
        raise ValueError(f"a run summary has {len(RUN_COLUMNS)} values "
                         f"{RUN_COLUMNS}, not {len(row)}: {row!r}")
    path = output_dir() / "runs.csv"
    new = not path.exists() or path.stat().st_size == 0
    with open(path, "a", newline="", encoding="utf-8") as f:
        writer = csv.writer(f)
        if new:
            writer.writerow(RUN_COLUMNS)
        writer.writerow(row)
    return path


def send_email(casino, table, to_addr, result, currency, base_unit, initial_balance,
               balance, goal, total_time, strategy_name, from_addr=DEFAULT_SENDER):
    """Write the run report as an .eml file into the outbox folder."""
    _check_text(to_addr, "to_addr")
    now = _host.clock.time()
    msg = email.message.EmailMessage()
    msg["From"] = from_addr
    msg["To"] = to_addr
    msg["Date"] = email.utils.formatdate(now, localtime=True)
    msg["Subject"] = f"{strategy_name} at {casino}: {result}"
    profit = format(Decimal(str(balance)) - Decimal(str(initial_balance)), "f")
    msg.set_content("\n".join([
        f"Your {strategy_name} run has ended.",
        "",
        f"Casino:           {casino}",
        f"Table:            {table}",
        f"Result:           {result}",
        f"Currency:         {currency}",
        f"Base unit:        {base_unit}",
        f"Starting balance: {initial_balance}",
        f"Goal:             {goal}",
        f"Final balance:    {balance}",
        f"Profit:           {profit}",
        f"Duration:         {total_time}",
    ]) + "\n")
    outbox = output_dir() / "outbox"
    outbox.mkdir(exist_ok=True)
    stamp = datetime.datetime.fromtimestamp(now).strftime("%Y%m%d-%H%M%S")
    for n in itertools.count(1):
        path = outbox / f"{stamp}-{strategy_name}-{n}.eml"
        if not path.exists():
            break
    path.write_bytes(bytes(msg))
    _host.outbox.append(path)
    return path


# --- helpers --------------------------------------------------------------

def dozen_of(number):
    """1, 2 or 3 for the dozen of a winning number, 0 for zero."""
    return 0 if number == 0 else (number - 1) // 12 + 1


def _is_int(value):
    return isinstance(value, numbers.Integral) and not isinstance(value, bool)


def _is_number(value):
    return isinstance(value, numbers.Real) and not isinstance(value, bool)


def _check_number(value, name):
    if not _is_number(value):
        raise TypeError(f"{name} must be a number, not {type(value).__name__}")


def _check_text(value, name):
    if not isinstance(value, str):
        raise TypeError(f"{name} must be text, not {type(value).__name__}")
