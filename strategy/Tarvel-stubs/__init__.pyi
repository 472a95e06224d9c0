# Type information for the Tarvel extension module, as a stub-only package
# (Tarvel-stubs) that mypy and pyright find beside the module in site-packages.
# The module itself carries no signatures (its functions have no docstrings),
# so this file is the only description of its calling forms:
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
    def max_bets(self, casino: str, table: str, /) -> Sequence[Any]: ...
    def is_light(self, casino: str, table: str, /) -> object: ...
    def can_I_bet(self, casino: str, table: str, /) -> object: ...
    def bet_time_closed(self, casino: str, table: str, /) -> object: ...
    def result_check(self, casino: str, table: str, position: int, /) -> _WinningNumber: ...
    def get_base_units(self, casino: str, table: str, currency: str, /) -> Sequence[Any]: ...
    def click_at_base_unit(
        self, casino: str, table: str, currency: str, unit: Any, balance: Any, initial_balance: Any, version: Any, /
    ) -> object: ...
    def click_on_twelve(self, casino: str, table: str, dozen: int, /) -> object: ...
    def click_on_black(self, casino: str, table: str, /) -> object: ...
    def click_at_undo(self, casino: str, table: str, balance: Any, initial_balance: Any, /) -> object: ...
    def click_at_double(self, casino: str, table: str, initial_balance: Any, version: Any, /) -> object: ...
    def click_at(self, x: Any, y: Any, /) -> object: ...
    def optimize_bet_placement(
        self, casino: str, table: str, currency: str, dozens: int, stake: Any, version: Any, /
    ) -> Any: ...
    def find_best_combination(self, casino: str, table: str, currency: str, per_dozen: Any, version: Any, /) -> Any: ...
    def mute(self, casino: str, table: str, /) -> object: ...
    def speak_message(self) -> object: ...
    def format_time(self, duration: int, /) -> Any: ...
    def save_balance(self, values: list[Any], /) -> object: ...
    def save_data(self, row: list[Any], /) -> object: ...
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
    ) -> object: ...

class _Clock(Protocol):  # time
    def time(self) -> float: ...
    def sleep(self, seconds: float, /) -> object: ...

class _Wheel(Protocol):  # Percentages
    def spin_wheel(self) -> _WinningNumber: ...

class _Screen(Protocol):  # pyautogui
    def size(self) -> tuple[int, int]: ...

class _StatisticsWindow(Protocol):
    def update_graph(self, title: str, spins: list[int], balances: list[Any], stake: Any, /) -> object: ...
    def keep_alive(self) -> object: ...
    def run(self) -> object: ...

class _StatisticsWindows(Protocol):  # Live_Graph
    def LiveGraph(self, title: str, strategy: str, icon: str, initial_balance: Any, /) -> _StatisticsWindow: ...

Kestrune: _TableServices
time: _Clock
datetime: type[_datetime.datetime]
Percentages: _Wheel
pyautogui: _Screen
Live_Graph: _StatisticsWindows

# ---- the run settings file ---------------------------------------------------

# None when the file is empty, else its parsed JSON value.
def read_data_from_file(file_path: StrOrBytesPath, /) -> Any: ...

# The raw values of "pause", "mins" and "options_Tarvel", None where missing.
def process_data(data: Mapping[str, Any], /) -> tuple[Any, Any, Any]: ...

# ---- dozens --------------------------------------------------------------------

def get_dozen(result: _WinningNumber, /) -> Literal[0, 1, 2, 3]: ...
def last_two_hit(lst: Sequence[int], /) -> list[int]: ...
def last_two_losers(lst: Sequence[int], /) -> list[int]: ...
def two_and_last_one_hit(lst: Sequence[int], /) -> list[int]: ...
def two_and_last_one_non_hit(lst: Sequence[int], /) -> list[int]: ...

# (dozens to back, first-spin flag, results history to go on with)
def bet_on_dozens(
    casino: str, table: str, option: str, results: list[int], first_round: bool
) -> tuple[list[int], bool, list[int]]: ...

# ---- the live run --------------------------------------------------------------

# `number`: 0 to take pause, pause length and option from the settings file,
# or those three themselves, e.g. [5, 10, "FTW"]. `version` is handed on to the
# host's chip operations untouched.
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
) -> None: ...

# ---- the estimators ------------------------------------------------------------

def Tarvel_Simulator(base_unit: _Amount, initial_balance: _Amount, goal: _Amount, max_loss: _Amount) -> Literal["yes", "no"]: ...

# The percentage (0.0 to 100.0) of 10000 simulated runs that reach the goal.
# `username` has no effect on the result.
def Tarvel_Percentage(
    base_unit: _Amount,
    initial_balance: _Amount,
    goal: _Amount,
    max_loss: _Amount,
    username: object,
    already_checked: bool = False,
) -> float: ...

# (the host's chip with the best percentage, exactly as the host gave it; that percentage)
def Tarvel_Optimal_Base_Unit(
    casino: str, table: str, currency: str, initial_balance: _Amount, goal: _Amount, max_loss: _Amount, username: object
) -> tuple[Any, float]: ...
