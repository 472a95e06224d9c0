"""The Tarvel strategy: a fixed stake on two of the three roulette dozens at
every spin, the two chosen from the recent winning numbers by an option code.

The host calls four entry points: `Tarvel_Strategy` plays a live run at a
casino table through the host's automation services, `Tarvel_Simulator`
plays one simulated run, `Tarvel_Percentage` estimates the share of
simulated runs that reach the goal, and `Tarvel_Optimal_Base_Unit` picks the
table chip with the best estimate. The other functions are the steps those
call, reachable as module attributes as well.

Conventions of every function:

- Every function runs on the calling thread until it returns; a live run
  blocks it for the whole run, possibly hours.
- The module catches nothing: an exception of the interpreter or of a host
  module leaves the function unchanged, with a traceback entry named after
  the function (`Tarvel.Tarvel_Simulator`).
- Every name it uses (its own functions, `Kestrune`, `Percentages`,
  `Live_Graph`, `time`, ...) is looked up in the module's namespace at the
  moment of use: a host that replaces one (a virtual clock as `time`, a
  seeded wheel as `Percentages`) is obeyed from the next look-up on.
- Amounts (base unit, bankroll, goal, stop-loss, balance) are the caller's
  numbers in the currency's units: int, float, Decimal, Fraction, typed
  `_Amount` (`SupportsRound[Any]`: what every number has and a str lacks).
  After every change they are rounded with the interpreter's `round(x, 2)`
  and keep their own type (an int stays an int until a division makes a
  float).
"""

# Type information for the Tarvel extension module, as a stub-only package
# (Tarvel-stubs) that mypy and pyright find beside the module in site-packages.
# The module's functions carry their text signatures (inspect.signature and
# help() read them) but no descriptions: the docstrings here are the only
# ones, and the reference (make docs) is made from them. The calling forms:
# - one-argument functions take their argument by position only;
# - the others take every parameter by position or by keyword, under the names
#   written here.
#
# Amounts (base unit, bankroll, goal, stop-loss) are the caller's numbers of
# any kind: int, float, Decimal, Fraction, a numpy scalar. The module rounds
# them with the interpreter's round(x, 2) and computes with their own
# arithmetic, so it keeps their type. `float` would refuse Decimal and
# Fraction (a type checker lets only int stand in for float), and `object`
# would let a str or None through; what every number shares, and what those
# lack, is __round__: an amount is typed as SupportsRound.
#
# The names the module binds at import (Kestrune, time, datetime, os,
# Percentages, json, pyautogui, Live_Graph) are declared, since they are part
# of how a host drives the module: every function looks them up in the
# module's namespace at the moment of use, and a host may put stand-ins there
# (a virtual clock as `time`, a seeded wheel as `Percentages`, a scripted
# table as `Kestrune`). Each is typed by what the module calls on it, as a
# protocol, so that the real module and any stand-in offering those calls
# both type-check, and a stand-in that lacks one does not. `os` and `json`
# are never replaced in practice and keep their own types; `datetime` is the
# class, or a subclass of it (the virtual clock's).

import datetime as _datetime
import json as json
import os as os
from collections.abc import Mapping, Sequence
from typing import Any, Literal, Protocol, SupportsRound, TypeAlias

from _typeshed import StrOrBytesPath

_Amount: TypeAlias = SupportsRound[Any]

# A winning number: the dozen test compares it with ints on both sides
# (1 <= result and result <= 12), which ints, floats, Decimals and Fractions
# all allow.
class _WinningNumber(Protocol):
    def __le__(self, other: int, /) -> object: ...
    def __ge__(self, other: int, /) -> object: ...

# ---- what the module calls on the names it imported -------------------------
# Results the module only tests for truth, or does not use, are `object`;
# results it takes apart (the table limits, the chip plans) are `Any`.

class _TableServices(Protocol):  # Kestrune
    """What the module calls on the host's `Kestrune` module: the table on the
    screen (its state, its winning numbers, chips and clicks) and the run's
    records and report.

    Every call passes the run's `casino`, `table`, `currency`, `balance`,
    `initial_balance` and `version` through unchanged and by position.
    `Tarvel_Strategy` uses all of them; `bet_on_dozens` only `result_check`;
    `Tarvel_Optimal_Base_Unit` only `get_base_units`.
    """

    def max_bets(self, casino: str, table: str, /) -> Sequence[Any]:
        """The table's limits; element 5 is the largest stake on one dozen. Called once at the start of a live run."""
    def is_light(self, casino: str, table: str, /) -> object:
        """True while the table shows its light state: the run waits at the start, and a pause times its keep-alive chip by it."""
    def can_I_bet(self, casino: str, table: str, /) -> object:
        """True when stakes can be placed now; once betting has closed, true when the spin's number can be read."""
    def bet_time_closed(self, casino: str, table: str, /) -> object:
        """True when betting on the current spin has closed."""
    def result_check(self, casino: str, table: str, position: int, /) -> _WinningNumber:
        """The winning number at `position` of the table's history, 1 being the newest."""
    def get_base_units(self, casino: str, table: str, currency: str, /) -> Sequence[Any]:
        """The table's chip values, a non-empty sequence in a fixed order."""
    def click_at_base_unit(
        self, casino: str, table: str, currency: str, unit: Any, balance: Any, initial_balance: Any, version: Any, /
    ) -> object:
        """Selects the chip of value `unit`."""
    def click_on_twelve(self, casino: str, table: str, dozen: int, /) -> object:
        """Places the selected chip on dozen 1, 2 or 3."""
    def click_on_black(self, casino: str, table: str, /) -> object:
        """Places the selected chip on black: the keep-alive chip of a long pause."""
    def click_at_undo(self, casino: str, table: str, balance: Any, initial_balance: Any, /) -> object:
        """Takes the last chip back again."""
    def click_at_double(self, casino: str, table: str, initial_balance: Any, version: Any, /) -> object:
        """Presses the control that doubles every stake on the table, once."""
    def click_at(self, x: Any, y: Any, /) -> object:
        """Clicks the screen point (x, y); after a pause, the screen's centre."""
    def optimize_bet_placement(
        self, casino: str, table: str, currency: str, dozens: int, stake: Any, version: Any, /
    ) -> Any:
        """The plan of a stake on `dozens` (2) dozens: "Old way", or a pair (bets, doubles) of equal length."""
    def find_best_combination(self, casino: str, table: str, currency: str, per_dozen: Any, version: Any, /) -> Any:
        """The older plan: a mapping of chip value to the count placed on each dozen."""
    def mute(self, casino: str, table: str, /) -> object:
        """Mutes the table; at most once, at the start of a live run."""
    def speak_message(self) -> object:
        """Speaks the start-up message; twice, 7 seconds apart, while the table starts in its light state."""
    def format_time(self, duration: int, /) -> Any:
        """The run's length of `duration` whole seconds as the text the records and the report show."""
    def save_balance(self, values: list[Any], /) -> object:
        """Stores one statistics series: the spin counts, then the balances."""
    def save_data(self, row: list[Any], /) -> object:
        """Stores the run's summary row of nine values."""
    def send_email(
        self,
        casino: str,
        table: str,
        to_addr: str,
        result: str,
        currency: str,
        base_unit: Any,
        initial_balance: Any,
        balance: Any,
        goal: Any,
        total_time: Any,
        strategy_name: str,
        /,
        *,
        from_addr: str,
    ) -> object:
        """Sends the run's report to `to_addr`, from the sender `from_addr`."""

class _Clock(Protocol):  # time
    """What the module calls on `time`: the clock and the waits. A host may put a virtual clock here."""

    def time(self) -> float:
        """The current time in seconds: the run's start and end."""
    def sleep(self, seconds: float, /) -> object:
        """Every fixed wait of a live run and of the bet selection's table reads."""

class _Wheel(Protocol):  # Percentages
    """What `Tarvel_Simulator` calls on the host's `Percentages` module."""

    def spin_wheel(self) -> _WinningNumber:
        """One simulated winning number; called once per simulated spin, so it must be cheap and never block."""

class _Screen(Protocol):  # pyautogui
    """What `Tarvel_Strategy` calls on pyautogui."""

    def size(self) -> tuple[int, int]:
        """The screen's width and height in pixels; read once per live run."""

class _StatisticsWindow(Protocol):
    """The live statistics window that `Live_Graph.LiveGraph` makes for a live run with `liveStats` true."""

    def update_graph(self, title: str, spins: list[int], balances: list[Any], stake: Any, /) -> object:
        """Shows the run's samples under `title` ("Tarvel", or "Pause: mm:ss" during a pause)."""
    def keep_alive(self) -> object:
        """Lets the window handle its events and returns at once; called after every update."""
    def run(self) -> object:
        """The window's own loop, the last call of the run: the run returns when it returns."""

class _StatisticsWindows(Protocol):  # Live_Graph
    """What `Tarvel_Strategy` calls on the host's `Live_Graph` module."""

    def LiveGraph(self, title: str, strategy: str, icon: str, initial_balance: Any, /) -> _StatisticsWindow:
        """Opens the statistics window; once per live run with `liveStats` true."""

Kestrune: _TableServices
"""The host's table automation and records, imported when the module loads."""
time: _Clock
"""The interpreter's `time` module, or a host's virtual clock put in its place."""
datetime: type[_datetime.datetime]
"""The class `datetime.datetime` (or a subclass): the run's date at its end."""
Percentages: _Wheel
"""The host's simulated wheel, which the simulator draws its spins from."""
pyautogui: _Screen
"""The screen-automation library; the live run reads only the screen size from it."""
Live_Graph: _StatisticsWindows
"""The host's live statistics window."""

# ---- the run settings file ---------------------------------------------------

def read_data_from_file(file_path: StrOrBytesPath, /) -> Any:
    """Reads the run settings file that the host's form writes.

    The file's size is queried first: an empty file means that no settings
    are waiting, and is not opened. Otherwise it is opened in text mode with
    the platform's default encoding and parsed as one JSON text. A live run
    given `number=0` calls this on `%APPDATA%/Orvane_Roulette/form_data.txt`
    until it answers something other than None.

    Args:
        file_path: Path of the settings file (`str`, `bytes` or a path-like
            object), passed to `os.stat` and `open` as it is.

    Returns:
        None when the file is empty, else its parsed JSON value: a dict for
        the host's object (the text `null` gives None too).

    Raises:
        FileNotFoundError: When the file does not exist (any OSError of the
            size query or the opening leaves the call).
        json.JSONDecodeError: When the file holds no complete JSON text, such
            as only blanks or a text cut short.
        UnicodeDecodeError: When its bytes are not text in the platform's
            default encoding.
    """

def process_data(data: Mapping[str, Any], /) -> tuple[Any, Any, Any]:
    """Splits the settings read by `read_data_from_file` into its three raw values.

    Nothing is converted or checked: the live run turns the values into its
    pause interval, pause length and option code (a "pause" of None, False,
    0, "", " " or "0" means never to pause).

    Args:
        data: The settings object, a dict; looked up with `data.get(key)`.

    Returns:
        `(pause, mins, options_Tarvel)`: the values of the keys "pause",
        "mins" and "options_Tarvel", each None when its key is absent. Other
        keys are ignored.

    Raises:
        AttributeError: When `data` has no `get`: the file held a list, a
            number or a string instead of an object.
    """

# ---- dozens --------------------------------------------------------------------

def get_dozen(result: _WinningNumber, /) -> Literal[0, 1, 2, 3]:
    """The dozen of one winning number.

    Each range is tested lower bound first (`1 <= result and result <= 12`),
    all bounds inclusive.

    Args:
        result: The winning number of one spin: any number that compares with
            ints (int, float, Decimal, Fraction).

    Returns:
        1 for 1 to 12, 2 for 13 to 24, 3 for 25 to 36, and 0 for anything
        else: zero, negative numbers, numbers above 36 and numbers between
        the ranges such as 12.5.

    Raises:
        TypeError: When `result` does not compare with ints.
    """

def last_two_hit(lst: Sequence[int], /) -> list[int]:
    """The two most recent different winning dozens of a history (option "FTW").

    The history is read from its newest entry towards the oldest, passing
    over zeros, and the walk stops once two different dozens are found.

    Args:
        lst: The results history: dozen numbers 0 to 3, oldest first and
            newest last. It is not changed.

    Returns:
        A new list `[B, A]`: A is the newest non-zero dozen and B the newest
        non-zero dozen other than A. `[A]` when every non-zero entry is A,
        `[]` when there is none.

    Raises:
        TypeError: When `lst` is not a sequence.
    """

def last_two_losers(lst: Sequence[int], /) -> list[int]:
    """The two dozens that lost on the newest spin that hit a dozen (option "FTTL").

    Args:
        lst: The results history: dozen numbers 0 to 3, oldest first and
            newest last. Only its newest non-zero entry is read; the list is
            not changed.

    Returns:
        A new list of the dozens other than the newest non-zero entry, in
        ascending order (`[1, 3]` after a 2), or `[1, 2, 3]` when the history
        holds no non-zero entry.

    Raises:
        ValueError: When the newest non-zero entry is not 1, 2 or 3.
        TypeError: When `lst` is not a sequence.
    """

def two_and_last_one_hit(lst: Sequence[int], /) -> list[int]:
    """The middle dozen and the newest outer dozen that won (option "SDFTD").

    Args:
        lst: The results history: dozen numbers 0 to 3, oldest first and
            newest last; entries 0 and 2 are passed over. It is not changed.

    Returns:
        A new list `[2, d]`, d being the newest entry that is 1 or 3, or `[2]`
        when there is none.

    Raises:
        TypeError: When `lst` is not a sequence.
    """

def two_and_last_one_non_hit(lst: Sequence[int], /) -> list[int]:
    """The middle dozen and the outer dozen that lost on the newest outer win (option "SDFLD").

    Args:
        lst: The results history: dozen numbers 0 to 3, oldest first and
            newest last; entries 0 and 2 are passed over. It is not changed.

    Returns:
        A new list: `[2, 3]` when the newest outer entry is 1, `[2, 1]` when
        it is 3, `[2]` when there is none.

    Raises:
        TypeError: When `lst` is not a sequence.
    """

def bet_on_dozens(
    casino: str, table: str, option: str, results: list[int], first_round: bool
) -> tuple[list[int], bool, list[int]]:
    """Chooses the two dozens to back at the next spin of a live run.

    While the history is seeded (`first_round` false) the option's pattern
    function reads it, and nothing else happens. On a first spin the history
    is seeded from the table first: at most casinos by reading up to 13
    winning numbers, newest first, 0.5 s apart, until the pattern settles on
    two dozens; at "Stake_us" by reading one number per call. When the reads
    do not settle the choice, the option's fallback pair is taken ("FTW"
    keeps a single dozen it saw and adds the lowest other one; otherwise
    `[1, 3]` for "FTW" and "FTTL", `[2, 3]` for "SDFTD" and "SDFLD").

    Args:
        casino: The casino's name, passed to `Kestrune.result_check` as it
            is. "Stake_us" reads one winning number per call instead of the
            history.
        table: The table's name, passed to `Kestrune.result_check` as it is.
        option: The option code, compared with `option == code` against
            each code in this order (an `str` by its exact text): "FTW"
            (follow the winners, `last_two_hit`), "FTTL" (follow the two
            losers, `last_two_losers`), "SDFTD" (the middle dozen and the
            newest outer winner, `two_and_last_one_hit`) or "SDFLD" (the
            middle dozen and the newest outer loser,
            `two_and_last_one_non_hit`).
        results: The run's results history, dozen numbers oldest first. The
            reads of a first spin are appended to this very list.
        first_round: True while the history has not been seeded: the table
            is read first.

    Returns:
        `(dozens, first_round, results)`: a new list of two different dozens
        to back, the first staked first; the first-spin flag to keep (False
        after a history read and after a "Stake_us" read that settled the
        choice, otherwise the very `first_round` object given: so still true
        after a "Stake_us" read that settled nothing, and the run then places
        no stake); and the history to keep from now on (after a history read,
        a new list oldest first, ending with the newest number).

    Raises:
        ValueError: When `option` equals none of the four codes.

    Host calls:
        `Kestrune.result_check(casino, table, position)` and
        `time.sleep(0.5)` before each read, on a first spin only; the pattern
        functions and `get_dozen` at every call.
    """

# ---- the live run --------------------------------------------------------------

def Tarvel_Strategy(
    casino: str,
    table: str,
    currency: str,
    base_unit: _Amount,
    initial_balance: _Amount,
    goal: _Amount,
    max_loss: _Amount,
    number: int | Sequence[Any],
    to_addr: str,
    version: object,
    liveStats: bool,
) -> None:
    """Plays a live automated run at one casino table until the goal, the stop-loss or the table limit ends it.

    At every spin the run stakes `2 * base_unit` (rounded to two decimals),
    half on each of the two dozens that `bet_on_dozens` chose, and settles
    its own tracked balance from the winning number: the stake comes off
    when it is placed and `3 * stake / 2` comes back on a win. The
    casino's displayed balance is never read. A spin is played only while
    `balance >= initial_balance - max_loss + stake`,
    `balance < initial_balance + goal` and the stake on one dozen is within
    the table's limit. After every `pause` counted spins the run pauses for
    `pause_time` minutes before its next stake. At the end it labels the
    outcome ("Won", "Lost", "Table Limit" or "Tied"), hands its records and
    its report to the host, and, with `liveStats`, gives control to the
    statistics window until it closes.

    Args:
        casino: The casino's name, passed first to every table operation.
            "Stake_us" also reads one winning number per first spin, makes no
            keep-alive clicks during a pause and waits 0.5 s more before each
            press of the double control.
        table: The table's name, passed second to every table operation.
            "Instant Roulette" makes no keep-alive clicks; it and "Orvane
            Simulator" skip the check of the table after a pause.
        currency: The currency's name, passed to the chip operations and
            reported at the end.
        base_unit: The stake on each of the two dozens, in the currency's
            units; positive. Reported at the end.
        initial_balance: The bankroll at the start: the tracked balance's
            start (rounded to two decimals), the reference of the goal and the
            stop-loss, passed to the chip operations and reported as given.
        goal: The profit sought, an amount above the bankroll: the run stops
            once the balance reaches `initial_balance + goal`.
        max_loss: The stop-loss, a positive amount below the bankroll: no
            stake is placed that could take the balance below
            `initial_balance - max_loss`.
        number: 0 to take the settings from the host's settings file
            (`%APPDATA%/Orvane_Roulette/form_data.txt`: the run waits until
            the file holds them, then empties it), or the settings themselves
            as `[pause, pause_time, option]`, e.g. `[5, 10, "FTW"]`: pause
            after every `pause` counted spins (0 never), for `pause_time`
            minutes, with the option code of `bet_on_dozens`.
        to_addr: The user's e-mail address, which the report is sent to.
        version: The host's own value, passed on untouched as the last
            argument of `click_at_base_unit`, `optimize_bet_placement`,
            `find_best_combination` and `click_at_double`.
        liveStats: True to open the live statistics window, feed it at every
            bet, show the pause countdown in it and end the run in its loop;
            False for no window (a pause then waits for nothing).

    Returns:
        None, once the run has ended and, with `liveStats`, its window has
        closed.

    Raises:
        ValueError: When the stake per spin is not above 0 or the option code
            is not one of the four (both before anything touches the table),
            when a stake would no longer change the rounded balance, or when
            the settings file's "pause" or "mins" is a text that `int`
            refuses.
        TypeError: When `number` is neither 0 nor indexable, or when a
            settings value is of a type that `int` refuses (such as a missing
            "mins" with a pause).
        IndexError: When `number` holds fewer than three values.
        KeyError: When `number` is 0 and the environment has no APPDATA.
        FileNotFoundError: When `number` is 0 and the settings file does not
            exist (its folder is made, the file is not).

    Any error of a host operation leaves the run at once, unchanged, without
    records or report; the settings file has been emptied by then.

    Host calls:
        `pyautogui.size()` and `Kestrune.max_bets` once at the start;
        `Kestrune.is_light`, `mute` and `speak_message` while the table
        starts in its light state; at every spin `can_I_bet`,
        `bet_time_closed`, `result_check` and the chip operations
        (`optimize_bet_placement`, `find_best_combination`,
        `click_at_base_unit`, `click_on_twelve`, `click_at_double`); in a
        pause `get_base_units`, `click_on_black`, `click_at_undo` and
        `click_at`; at the end `format_time`, `save_balance` (twice),
        `save_data` and `send_email` (sender: the environment variable
        TARVEL_REPORT_SENDER). With `liveStats`, `Live_Graph.LiveGraph` once,
        the window's `update_graph` and `keep_alive` at every update and its
        `run` last. Every wait is `time.sleep`.
    """

# ---- the estimators ------------------------------------------------------------

def Tarvel_Simulator(base_unit: _Amount, initial_balance: _Amount, goal: _Amount, max_loss: _Amount) -> Literal["yes", "no"]:
    """Plays one simulated run of the fixed-stake bet on dozens 1 and 2 and says whether it reached the goal.

    Each spin stakes `2 * base_unit` (rounded to two decimals) and draws a
    winning number from `Percentages.spin_wheel()`: a number in 1 to 24 wins
    `base_unit` (half the stake back three times), any other loses the
    stake. The run goes on while
    `balance >= initial_balance - max_loss + stake` and
    `balance < initial_balance + goal`. Nothing is placed, shown or printed.

    Args:
        base_unit: The stake on each of the two dozens, in the currency's
            units; positive.
        initial_balance: The bankroll at the start of the run.
        goal: The profit sought, an amount above the bankroll: the run
            succeeds when the balance reaches `initial_balance + goal`. A goal
            of 0 or less succeeds without a spin.
        max_loss: The stop-loss, a positive amount: no spin is played that
            could take the balance below `initial_balance - max_loss`. One
            below the stake fails without a spin (with a positive goal).

    Returns:
        "yes" when the run ended at or above the goal, else "no".

    Raises:
        ValueError: When the stake per spin is not above 0, or is too small
            to move a balance near `initial_balance` (the run would never
            end).
        TypeError: When an amount does not support the arithmetic.

    Host calls:
        `Percentages.spin_wheel()` once per spin, and the module's
        `get_dozen` on each number.
    """

def Tarvel_Percentage(
    base_unit: _Amount,
    initial_balance: _Amount,
    goal: _Amount,
    max_loss: _Amount,
    username: object,
    already_checked: bool = False,
) -> float:
    """Estimates how likely a run is to reach its goal: the percentage of 10000 simulated runs that do.

    Each run is one call of `Tarvel_Simulator` with the four amounts. Nothing
    is cached: every call plays its own 10000 runs (at 10000 runs the
    estimate is off by about one percentage point at 95 %).

    Args:
        base_unit: The stake on each of the two dozens, passed to every
            simulated run.
        initial_balance: The bankroll, passed to every simulated run.
        goal: The profit sought above the bankroll, passed to every simulated
            run.
        max_loss: The stop-loss, a positive amount, passed to every simulated
            run.
        username: The host's user; accepted and not used: it has no effect on
            the result.
        already_checked: False (the default) to print "Please wait while
            calculating the probability ..." before the runs; True to print
            nothing, as `Tarvel_Optimal_Base_Unit` asks.

    Returns:
        The percentage, a float from 0.0 to 100.0 with a resolution of 0.01
        (5234 runs that reach the goal give 52.34).

    Raises:
        ValueError: What `Tarvel_Simulator` refuses (a stake that cannot
            move the balance); the first simulated run raises it.

    Host calls:
        Through `Tarvel_Simulator`: `Percentages.spin_wheel()` once per
        simulated spin.
    """

def Tarvel_Optimal_Base_Unit(
    casino: str, table: str, currency: str, initial_balance: _Amount, goal: _Amount, max_loss: _Amount, username: object
) -> tuple[Any, float]:
    """Picks the table's chip with the best estimated chance of reaching the goal.

    Prints "Please wait while calculating the optimal base unit ...", asks
    the host for the table's chips, and estimates each admissible chip with
    `Tarvel_Percentage` (quietly). A chip is admissible when it is no larger
    than the goal, the bankroll and the stop-loss and its stake per spin is
    above 0; any other scores 0.0 without a simulation. Of equal scores the
    earliest chip in the host's order wins, so when none scores above 0 the
    host's first chip is returned with 0.0.

    Args:
        casino: The casino's name, passed to `Kestrune.get_base_units` as it
            is.
        table: The table's name, passed to `Kestrune.get_base_units` as it
            is.
        currency: The currency's name, passed to `Kestrune.get_base_units`
            as it is.
        initial_balance: The bankroll of every estimate.
        goal: The profit sought above the bankroll, for every estimate.
        max_loss: The stop-loss, a positive amount, for every estimate.
        username: Passed on to every estimate, where it has no effect.

    Returns:
        `(chip, percentage)`: the chosen chip exactly as the host gave it, and
        its estimate (a float from 0.0 to 100.0, or 0.0).

    Raises:
        ValueError: When the host offers no chip (after the line is printed).

    Host calls:
        `Kestrune.get_base_units(casino, table, currency)` once; through
        `Tarvel_Percentage`, `Percentages.spin_wheel()` for every simulated
        spin of every admissible chip.
    """
