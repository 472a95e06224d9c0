"""The exact odds of Tarvel's fixed-stake run, and what its estimates mean.

A simulated run (``Tarvel_Simulator``) is a random walk with two absorbing
ends. Each spin takes the balance to ``round(balance - stake, 2)`` and, when
the spin falls in dozen 1 or 2, on to ``round(that + 3 * stake / 2, 2)``;
the walk goes on while ``balance >= initial_balance - max_loss + stake`` and
``balance < initial_balance + goal``. ``exact_odds`` walks every balance the
run can reach, with the run's own operations on the run's own numbers (an
int bankroll stays an int until the first win, floats round as the
interpreter rounds them), and solves the absorbing chain for the chance of
ending at or above the goal and for the number of spins a run takes.

``Tarvel_Percentage`` answers with the share of 10000 simulated runs, so
chance alone moves it by about a percentage point; ``interval`` gives the
95 % interval of such a share, and ``report`` / ``chip_report`` set the
module's figures beside the exact ones. Run as a program, this module does
that for any amounts (``python host/odds.py --help``).

The solve is a sparse LU of numpy/scipy (tools of this checkout, in
host/requirements.txt, never in a wheel); with a ``fractions.Fraction`` as
the win chance it is done in exact rationals instead, in plain Python.
"""

import argparse
import dataclasses
import decimal
import fractions
import math
import numbers
import os
import pathlib
import statistics
import sys
import time

POCKETS = 37
WIN_CHANCE = 24 / POCKETS        # dozens 1 and 2 of a single-zero wheel
RUNS = 10000                     # simulated runs behind one Tarvel_Percentage
MAX_STATES = 1_000_000


@dataclasses.dataclass(frozen=True)
class Odds:
    """The exact figures of one run's parameters.

    success: chance that the run ends at or above the goal (0 to 1).
    expected_spins, spins_variance: mean and variance of the spins it plays.
    states: how many balances the run can play a spin from.
    """

    success: object
    expected_spins: object
    spins_variance: object
    states: int

    @property
    def percentage(self):
        return self.success * 100


def stake_of(base_unit):
    """The stake of one spin as the run computes it."""
    return round(2 * base_unit, 2)


def exact_odds(base_unit, initial_balance, goal, max_loss, win_chance=WIN_CHANCE, *, max_states=MAX_STATES):
    """The exact chance of reaching the goal, and the spins a run takes.

    The balances come from ``walk``; the chain is solved in floating point
    for a float chance (the default), in the chance's own arithmetic for any
    other (exact for a Fraction).
    """
    walked = walk(base_unit, initial_balance, goal, max_loss, win_chance, max_states=max_states)
    if isinstance(walked, Odds):
        return walked
    p, q, balances, moves = walked
    if _is_float_chance(p):
        return _float_solve(moves, p, q, len(balances))
    zero = p * 0
    return _rational_solve(balances, moves, p, q, zero + 1, zero)


def walk(base_unit, initial_balance, goal, max_loss, win_chance=WIN_CHANCE, *, max_states=MAX_STATES):
    """Every balance the run can play a spin from, with the run's own
    arithmetic: (p, q, balances, moves), where moves[i] holds the states a
    lost and a won spin take balance i to (or LOST_END, WON_END); an Odds
    when the run plays no spin at all.

    Refuses, with the simulator's ValueError and text, a stake that is not
    greater than 0 and a balance that a lost spin leaves unchanged; amounts
    the arithmetic cannot handle fail in that arithmetic, as they do in the
    run. A run that could reach more than ``max_states`` balances is
    refused with a ValueError rather than filling the memory.
    """
    p = _chance(win_chance)
    q = 1 - p
    balance = round(initial_balance, 2)
    bet_amount = round(2 * base_unit, 2)
    if not bet_amount > 0:
        raise ValueError(f"base_unit {base_unit!r} gives a stake per spin of {bet_amount!r}; "
                         "it must be greater than 0")
    lower = (initial_balance - max_loss) + bet_amount
    target = initial_balance + goal
    payout = 3 * bet_amount / 2
    zero = p * 0
    one = zero + 1

    if not (balance >= lower and balance < target):
        return Odds(one if balance >= target else zero, zero, zero, 0)

    # Every balance the run can play a spin from, and where a lost and a won
    # spin take it: another such balance, or an end (LOST_END / WON_END).
    # A balance is known by its value when it is a float or an int that a
    # float holds exactly (both then go on alike), otherwise by its type and
    # value: far from zero an int and the float of the same value do not.
    index = {}
    balances = []
    moves = []

    def state_of(value):
        if value >= lower and value < target:
            kind = type(value)
            key = value if kind is float or (kind is int and -_EXACT < value < _EXACT) else (kind, value)
            found = index.get(key)
            if found is None:
                found = index[key] = len(balances)
                if found >= max_states:
                    raise ValueError(f"a run of base_unit {base_unit!r} can reach more than {max_states} balances; "
                                     "too many to solve exactly")
                balances.append(value)
            return found
        return WON_END if value >= target else LOST_END

    state_of(balance)
    append = moves.append
    for current in balances:            # breadth first; the list grows as it is walked
        staked = round(current - bet_amount, 2)
        if staked == current:
            raise ValueError(f"base_unit {base_unit!r} gives a stake per spin of {bet_amount!r}, too small to move "
                             f"a balance near initial_balance {initial_balance!r}")
        append((state_of(staked) if q else LOST_END,
                state_of(round(staked + payout, 2)) if p else LOST_END))
    return p, q, balances, moves


def _is_float_chance(p):
    """Whether the chain is solved in floating point: a float or int chance
    (the default 24/37 is a float); any other number, a Fraction above all,
    is solved exactly in its own arithmetic."""
    return isinstance(p, (float, int))


def _float_solve(moves, p, q, n):
    """The absorbing chain's figures in floating point (see float_vectors)."""
    success, spins, second = float_vectors(moves, p, q, n)
    mean = float(spins[0])
    return Odds(float(success[0]), mean, float(second[0]) - mean * mean, n)


def chain(moves, p, q, n):
    """(I - Q) as a sparse matrix and the one-spin chances of reaching the
    goal, in numpy's float64: row i has 1 on the diagonal and -q, -p at the
    columns of its lost and won moves (a won spin back to its own balance
    sums into the diagonal)."""
    import numpy as np
    from scipy.sparse import csc_matrix

    targets = np.array(moves, dtype=np.int64).reshape(n, 2)
    lost, won = targets[:, 0], targets[:, 1]
    states = np.arange(n)
    lost_in, won_in = lost >= 0, won >= 0
    rows = np.concatenate([states, states[lost_in], states[won_in]])
    columns = np.concatenate([states, lost[lost_in], won[won_in]])
    values = np.concatenate([np.ones(n), np.full(int(lost_in.sum()), -float(q)),
                             np.full(int(won_in.sum()), -float(p))])
    matrix = csc_matrix((values, (rows, columns)), shape=(n, n))
    reached = float(p) * (won == WON_END) + float(q) * (lost == WON_END)
    return matrix, reached, lost, won


def float_vectors(moves, p, q, n):
    """The chance of the goal, the mean spins and the mean squared spins
    from every balance, by a sparse LU of (I - Q) (SuperLU, whose
    fill-reducing order keeps the factors small however far the rounding
    spreads the balances), each refined twice against a residual taken in
    extended precision: a long walk's (I - Q) is ill-conditioned (its
    inverse's rows sum to the spins a run plays), and the refinement keeps
    the figures to about the last digit of a double."""
    import numpy as np
    from scipy.sparse.linalg import splu

    matrix, reached, lost, won = chain(moves, p, q, n)
    try:
        factors = splu(matrix)
    except RuntimeError:                                                # exactly singular
        raise ValueError("the run can go on for ever from a balance it reaches") from None
    wide = np.longdouble
    pw, qw = wide(p), wide(q)
    lost_in, won_in = lost >= 0, won >= 0

    def residual(x, rhs):
        """rhs - (I - Q) x in extended precision."""
        product = x.copy()
        product[lost_in] -= qw * x[lost[lost_in]]
        product[won_in] -= pw * x[won[won_in]]
        return rhs - product

    def solve(rhs):
        x = factors.solve(rhs.astype(np.float64)).astype(wide)
        for _ in range(2):
            x += factors.solve(residual(x, rhs).astype(np.float64))
        if not np.isfinite(x).all():
            raise ValueError("the run can go on for ever from a balance it reaches")
        return x

    success_rhs = (pw * (won == WON_END) + qw * (lost == WON_END)).astype(wide)
    success = solve(success_rhs)
    spins = solve(np.ones(n, dtype=wide))
    # E[T^2] = 1 + 2 (Q E)_i + (Q S)_i, where (Q E)_i = E_i - 1.
    second = solve(2 * spins - 1)
    return success.astype(np.float64), spins.astype(np.float64), second.astype(np.float64)


def _rational_solve(balances, moves, p, q, one, zero):
    """The figures in the chance's own arithmetic (exact for a Fraction),
    by banded elimination with the states in order of balance."""
    n = len(balances)
    ranks = {}
    for value in balances:
        ranks.setdefault(type(value), len(ranks))
    order = sorted(range(n), key=lambda i: (balances[i], ranks[type(balances[i])]))
    row_of = [0] * n
    for row, state in enumerate(order):
        row_of[state] = row
    row_of.extend((LOST_END, WON_END))      # index -2 and -1 are the ends
    cells = []
    success_rhs = [zero] * n
    below = above = 0
    for row, state in enumerate(order):
        lost, won = moves[state]
        lost, won = row_of[lost], row_of[won]
        if won == WON_END:
            success_rhs[row] += p
        if lost == WON_END:
            success_rhs[row] += q
        cells.append((lost, won))
        if lost >= 0:
            below = max(below, row - lost)
        if won >= 0:
            if won < row:
                below = max(below, row - won)
            else:
                above = max(above, won - row)

    factors = _band_factor(cells, p, q, one, zero, below, above)
    success, spins = _band_solve(factors, success_rhs, [one] * n)
    start = row_of[0]
    mean = spins[start]
    # E[T^2] = 1 + 2 (Q E)_i + (Q S)_i, where (Q E)_i = E_i - 1.
    (second,) = _band_solve(factors, [2 * e - 1 for e in spins])
    return Odds(success[start], mean, second[start] - mean * mean, n)


LOST_END = -2
_EXACT = 2 ** 53
WON_END = -1


def _band_factor(cells, p, q, one, zero, below, above):
    """LU without pivoting of (I - Q), whose row r has 1 on the diagonal and
    -q, -p at the columns of its lost and won moves. I - Q of an absorbing
    chain is an M-matrix: its pivots stay positive without pivoting.
    Returns per row the multipliers [(column, l)], the pivot and the
    upper entries [(column, u)]."""
    n = len(cells)
    width = below + above + 1
    rows = []
    for r, (lost, won) in enumerate(cells):
        row = [zero] * width
        row[below] = one
        if lost >= 0:
            row[lost - r + below] -= q
        if won >= 0:
            row[won - r + below] -= p
        rows.append(row)
    # rows[r][c - r + below] is the entry at column c.
    lower_parts = [[] for _ in range(n)]
    pivots = [zero] * n
    upper_parts = [None] * n
    for k in range(n):
        pivot_row = rows[k]
        pivot = pivot_row[below]
        if not pivot:
            raise ValueError("the run can go on for ever from a balance it reaches")
        pivots[k] = pivot
        upper = [(j, u) for j, u in enumerate(pivot_row[below + 1:], 1) if u]
        upper_parts[k] = [(k + j, u) for j, u in upper]
        at = below
        for r in range(k + 1, min(n, k + below + 1)):
            at -= 1                          # where column k sits in row r
            row = rows[r]
            value = row[at]
            if value:
                factor = value / pivot
                lower_parts[r].append((k, factor))
                for j, u in upper:
                    row[at + j] -= factor * u
    return lower_parts, pivots, upper_parts


def _band_solve(factors, *rhs):
    """x for each right-hand side, from the factors of _band_factor."""
    lower_parts, pivots, upper_parts = factors
    n = len(pivots)
    solutions = []
    for b in rhs:
        y = list(b)
        for r in range(n):
            part = lower_parts[r]
            if part:
                total = y[r]
                for c, factor in part:
                    total -= factor * y[c]
                y[r] = total
        for r in range(n - 1, -1, -1):
            total = y[r]
            for c, u in upper_parts[r]:
                total -= u * y[c]
            y[r] = total / pivots[r]
        solutions.append(y)
    return solutions


def _chance(win_chance):
    if isinstance(win_chance, bool) or not isinstance(win_chance, numbers.Real):
        raise TypeError(f"win_chance must be a number, not {type(win_chance).__name__}")
    if not 0 <= win_chance <= 1:
        raise ValueError(f"win_chance must lie between 0 and 1, not {win_chance!r}")
    return win_chance
# ---- what an estimate of 10000 runs means ---------------------------------------------

Z95 = statistics.NormalDist().inv_cdf(0.975)


def interval(percentage, runs=RUNS, z=Z95):
    """The 95 % interval (Wilson's score interval), in percent, of the
    true chance behind a success percentage of ``runs`` simulated runs.
    Unlike estimate +- 1.96 standard errors it stays within 0 to 100 and does
    not shrink to a point at 0 % or 100 %."""
    share = percentage / 100
    centre = (share + z * z / (2 * runs)) / (1 + z * z / runs)
    half = z / (1 + z * z / runs) * math.sqrt(share * (1 - share) / runs + z * z / (4 * runs * runs))
    return max(0.0, centre - half) * 100, min(1.0, centre + half) * 100


def admissible(base_unit, initial_balance, goal, max_loss):
    """Whether the optimal-base-unit search estimates this chip: no larger
    than the goal, the bankroll and the stop-loss, and a stake above 0."""
    return (base_unit <= goal and base_unit <= initial_balance and base_unit <= max_loss
            and stake_of(base_unit) > 0)


@dataclasses.dataclass(frozen=True)
class ChipLine:
    """One chip of a chip list: its exact odds and, when it was estimated,
    the module's percentage."""

    base_unit: object
    admissible: bool
    odds: Odds = None
    estimate: float = None

    @property
    def interval(self):
        return None if self.estimate is None else interval(self.estimate)


def chip_lines(chips, initial_balance, goal, max_loss, estimates=None, win_chance=WIN_CHANCE):
    """A ChipLine per chip, in the list's order; ``estimates`` maps a chip's
    position to the percentage the module gave it."""
    lines = []
    for position, chip in enumerate(chips):
        ok = admissible(chip, initial_balance, goal, max_loss)
        odds = exact_odds(chip, initial_balance, goal, max_loss, win_chance) if ok else None
        estimate = (estimates or {}).get(position)
        lines.append(ChipLine(chip, ok, odds, estimate))
    return lines


def best_exact(lines):
    """The admissible line with the highest exact chance (the first of
    equal ones, as the search breaks its ties), or None."""
    best = None
    for line in lines:
        if line.admissible and (best is None or line.odds.success > best.odds.success):
            best = line
    return best


# ---- how amounts, chances and counts are written ------------------------------------

def money(value, currency=""):
    """An amount as every line and chart writes it: to the cent at least,
    with more places only where the amount has them (a half-cent base unit),
    thousands grouped, never an exponent."""
    number = decimal.Decimal(value) if isinstance(value, int) else decimal.Decimal(repr(float(value)))
    places = max(2, -number.as_tuple().exponent)
    text = f"{number:,.{places}f}"
    return f"{text} {currency}" if currency else text


def percent(value):
    """A chance in percent, to two places; a chance that two places would
    show as 0.00 % or 100.00 % without being that is written "< 0.01 %" or
    "> 99.99 %"."""
    value = float(value)
    if 0 < value < 0.005:
        return "< 0.01 %"
    if 99.995 <= value < 100:
        return "> 99.99 %"
    return f"{value:.2f} %"


def count(value):
    """A count in words a player reads at a glance: 1,430, 1.4 million,
    1.9 billion."""
    for size, word in ((1e9, "billion"), (1e6, "million")):
        if value >= size:
            return f"{value / size:.1f} {word}"
    return f"{value:,.0f}"


def duration(seconds):
    """A time to wait: under a second, seconds, minutes or hours."""
    if seconds < 1:
        return "under a second"
    if seconds < 90:
        return f"about {seconds:.0f} s"
    if seconds < 5400:
        return f"about {seconds / 60:.0f} minutes"
    return f"about {seconds / 3600:.1f} hours"


def describe_base_unit(base_unit, odds, estimate=None, currency=""):
    """One line: the estimate with its interval (when given) and the exact figures."""
    unit = money(base_unit, currency)
    exact = f"exact {percent(odds.percentage)}, {odds.expected_spins:,.1f} spins expected"
    if estimate is None:
        return f"base unit {unit}: {exact}"
    low, high = interval(estimate)
    return f"base unit {unit}: estimate {percent(estimate)} (95 % interval {percent(low)} to {percent(high)}), {exact}"


def describe_chips(lines, pick=None, currency=""):
    """The chip list as text lines: one per admissible chip, Tarvel's pick
    (its chip, when given) marked, and whether the best exact chance is the
    same chip."""
    text = []
    width = max((len(money(line.base_unit)) for line in lines), default=1)
    for line in lines:
        mark = "  <- Tarvel's pick" if pick is not None and line.base_unit == pick else ""
        if not line.admissible:
            continue
        parts = [f"{money(line.base_unit):>{width}}{' ' + currency if currency else ''}:"]
        if line.estimate is not None:
            low, high = line.interval
            parts.append(f"estimate {percent(line.estimate):>8} ({percent(low):>8} to {percent(high):>8})")
        parts.append(f"exact {percent(line.odds.percentage):>8}")
        parts.append(f"{line.odds.expected_spins:>11,.1f} spins expected")
        text.append("  ".join(parts) + mark)
    left_out = [money(line.base_unit) for line in lines if not line.admissible]
    if left_out:
        text.append(f"not admissible (larger than the goal, the bankroll or the stop-loss): {', '.join(left_out)}")
    best = best_exact(lines)
    if best is None:
        text.append("no chip is admissible")
    elif pick is not None:
        if best.base_unit == pick:
            text.append(f"the best exact chance is Tarvel's pick, {money(best.base_unit)}")
        else:
            text.append(f"the best exact chance is {money(best.base_unit)} ({percent(best.odds.percentage)}), "
                        f"not Tarvel's pick {money(pick)}")
    else:
        text.append(f"the best exact chance is {money(best.base_unit)} ({percent(best.odds.percentage)})")
    return text


# ---- the module's estimates beside the exact figures ----------------------------------

def estimate_search(tarvel, casino, table, currency, initial_balance, goal, max_loss, username):
    """Tarvel_Optimal_Base_Unit on a table's chips, keeping the percentage it
    estimated for each chip: the search finds Tarvel_Percentage in the
    module's namespace for every admissible chip, so a recording stand-in
    sits there for the call. Returns (chips, {position: percentage}, pick)."""
    import Kestrune

    chips = list(Kestrune.get_base_units(casino, table, currency))
    original = tarvel.Tarvel_Percentage
    seen = []

    def recording(base_unit, *rest):
        percentage = original(base_unit, *rest)
        seen.append(percentage)
        return percentage

    tarvel.Tarvel_Percentage = recording
    try:
        pick = tarvel.Tarvel_Optimal_Base_Unit(casino, table, currency, initial_balance, goal, max_loss, username)
    finally:
        tarvel.Tarvel_Percentage = original
    positions = [i for i, chip in enumerate(chips) if admissible(chip, initial_balance, goal, max_loss)]
    if len(positions) != len(seen):
        raise RuntimeError(f"the search estimated {len(seen)} chips, not the {len(positions)} admissible ones")
    return chips, dict(zip(positions, seen, strict=True)), pick


class _Measured(Exception):
    """Enough spins for the rate: ends the measuring estimate."""


MEASURE_SPINS = 150_000


def spin_rate(tarvel, base_unit, initial_balance, goal, max_loss, spins=MEASURE_SPINS):
    """Spins a second of Tarvel_Percentage on these amounts, measured on
    the first ``spins`` or so of an estimate (the whole of a shorter one) on
    a wheel of its own; the host's wheel is seeded afresh afterwards."""
    import io
    import contextlib

    import Percentages

    def enough(drawn):
        if drawn >= spins:
            raise _Measured

    Percentages.seed()
    previous = Percentages.watch(enough)
    started = time.perf_counter()
    try:
        with contextlib.redirect_stdout(io.StringIO()):      # its "Please wait" line
            tarvel.Tarvel_Percentage(base_unit, initial_balance, goal, max_loss, "odds.py", True)
    except _Measured:
        pass
    finally:
        took = time.perf_counter() - started
        Percentages.watch(previous)
    return Percentages.spins() / max(took, 1e-9)


class Progress:
    """A progress bar (tqdm, on stderr) over the spins the host's wheel
    hands out, against the spins the estimate is expected to play; quiet
    where stderr is no terminal. Its time left is tqdm's, from the rate it
    sees."""

    def __init__(self, total, description):
        import Percentages
        from tqdm import tqdm

        self.percentages = Percentages
        self.total = max(1, int(total))
        import shutil

        self.bar = tqdm(total=self.total, desc=description, unit=" spins", unit_scale=True, file=sys.stderr,
                        disable=not sys.stderr.isatty(), ncols=shutil.get_terminal_size().columns, leave=True,
                        smoothing=0.1, mininterval=0.2,
                        bar_format="{desc}: {percentage:3.0f}%|{bar}| {n_fmt}/{total_fmt} spins "
                                   "[{elapsed} so far, {remaining} left, {rate_fmt}]")

    def __enter__(self):
        self.previous = self.percentages.watch(self.seen)
        return self

    def seen(self, drawn):
        drawn = min(drawn, self.total)
        if drawn > self.bar.n:
            self.bar.update(drawn - self.bar.n)

    def __exit__(self, kind, error, trace):
        self.percentages.watch(self.previous)
        if kind is None:
            self.bar.update(self.total - self.bar.n)
        else:
            self.bar.leave = False          # an interrupted bar leaves no line behind
        self.bar.close()
        return False


# ---- the command line -------------------------------------------------------------------
#
# A tool of this checkout, never of a wheel: it imports the host layer's
# stand-ins for the host's modules. Whatever it cannot answer it says in one
# line through the parser (exit status 2), before the module is imported and
# before a run is played. Ctrl-C ends it with one line and exit status 130.

CLI_CASINO = "Orvane"
CLI_TABLE = "Chips from the command line"
LONG_ESTIMATE = 20.0                     # seconds: an estimate past this is warned of, with how to skip it
INTERRUPTED = 130


def amount(text):
    """An amount as the host would pass it: an int when it is whole."""
    try:
        value = int(text)
    except ValueError:
        value = float(text)              # what is no number: the parser's "invalid amount value"
    if not math.isfinite(value) or (isinstance(value, int) and abs(value) > sys.float_info.max):
        raise argparse.ArgumentTypeError(f"not a finite amount: {text}")
    return value


def chip(text):
    """A chip's value: an amount greater than 0."""
    value = amount(text)
    if not value > 0:
        raise argparse.ArgumentTypeError(f"a chip is worth more than 0, not {text}")
    return value


def chance(text):
    """A chance per spin, as a fraction or a decimal."""
    try:
        value = fractions.Fraction(text)
    except (ValueError, ZeroDivisionError):
        raise argparse.ArgumentTypeError(f"not a chance: {text}") from None
    if not 0 <= value <= 1:
        raise argparse.ArgumentTypeError(f"a chance lies between 0 and 1, not {text}")
    return value


def _parser():
    parser = argparse.ArgumentParser(
        prog="odds.py", allow_abbrev=False,
        description="The exact chance that Tarvel's fixed-stake run reaches its goal, and the spins it takes; "
                    f"then Tarvel's own estimate from {RUNS} simulated runs, with its 95 % interval.")
    parser.add_argument("--bankroll", type=amount, required=True,
                        help="the balance the run starts with (initial_balance)")
    parser.add_argument("--goal", type=amount, required=True,
                        help="the profit the run plays for, without a sign: it stops as won at bankroll + goal")
    parser.add_argument("--stop-loss", type=amount, required=True,
                        help="the most the run may lose, without a sign (max_loss): it stops before a spin "
                             "could take it below bankroll - stop-loss")
    parser.add_argument("--base-unit", type=amount, help="one base unit (the stake on each of the two dozens); "
                                                         "marked on the chart")
    chips = parser.add_mutually_exclusive_group()
    chips.add_argument("--chips", type=chip, nargs="+", metavar="CHIP",
                       help="a table's chip values, for the optimal-base-unit search")
    chips.add_argument("--table", help="a table of the host layer whose chips to search (e.g. \"Orvane High Roller\")")
    parser.add_argument("--casino", help=f"the host layer's casino of --table (default: {CLI_CASINO})")
    parser.add_argument("--currency", default="USD", help="the currency of the amounts, written beside them "
                                                          "(default: USD)")
    parser.add_argument("--win-chance", type=chance, default=None,
                        help="chance of a win per spin, as a fraction or decimal (24/37); "
                             "the estimates use the host's single-zero wheel whatever this says")
    parser.add_argument("--exact-only", action="store_true",
                        help="exact figures only, without the simulated runs (no X display needed)")
    parser.add_argument("--seed", type=int, default=None, help="seed of the host's wheel for the estimates")
    parser.add_argument("--chart", metavar="PNG", help="write the success-by-base-unit chart of the chips here")
    return parser


def _listed(parts):
    return parts[0] if len(parts) == 1 else f"{', '.join(parts[:-1])} and {parts[-1]}"


def _refuse_what_cannot_be_answered(parser, args):
    """parser.error (one line, exit status 2) for arguments that give no answer."""
    if args.base_unit is None and args.chips is None and args.table is None:
        parser.error("give --base-unit, --chips or --table")
    if args.chart and args.chips is None and args.table is None:
        parser.error("--chart needs --chips or --table")
    if args.casino is not None and args.table is None:
        parser.error("--casino goes with --table")
    if not args.exact_only and args.win_chance is not None and float(args.win_chance) != WIN_CHANCE:
        parser.error("the estimates play the host's wheel (24/37); use --exact-only "
                     "with another --win-chance")
    for option, value, meaning in (("--bankroll", args.bankroll, "the bankroll is the balance the run starts with"),
                                   ("--goal", args.goal, "the goal is the profit the run plays for"),
                                   ("--stop-loss", args.stop_loss, "the stop-loss is the most the run may lose")):
        if not value > 0:
            parser.error(f"{option} {money(value)}: {meaning}, an amount greater than 0 written without a sign")
    unit = args.base_unit
    if unit is not None:
        if not stake_of(unit) > 0:
            parser.error(f"--base-unit {money(unit)} gives a stake per spin of {money(stake_of(unit))}; "
                         "it must be greater than 0")
        if not admissible(unit, args.bankroll, args.goal, args.stop_loss):
            larger = [f"the {name} ({money(value)})" for name, value in (
                ("goal", args.goal), ("bankroll", args.bankroll), ("stop-loss", args.stop_loss)) if unit > value]
            parser.error(f"--base-unit {money(unit)} is not admissible: it is larger than {_listed(larger)}")
    if args.chips is not None:
        given = set()
        for value in args.chips:
            if value in given:
                parser.error(f"--chips: {money(value)} is given twice; a table's chips are distinct")
            given.add(value)
    if args.table is not None:
        import Kestrune

        casino = args.casino or CLI_CASINO
        known = Kestrune.tables()
        if (casino, args.table) not in known:
            casinos = sorted({c for c, _ in known})
            if casino not in casinos:
                parser.error(f"--casino {casino!r}: the host layer has no such casino; "
                             f"its casinos are {_listed([repr(c) for c in casinos])}")
            parser.error(f"--table {args.table!r}: casino {casino!r} has no such table; its tables are "
                         f"{_listed([repr(t) for c, t in known if c == casino])}")
    if args.chart:
        path = pathlib.Path(args.chart)
        if path.is_dir():
            parser.error(f"--chart {args.chart}: that is a folder; give the name of the PNG file to write")
        if not path.parent.is_dir():
            parser.error(f"--chart {args.chart}: there is no folder {path.parent} to write it in")


def no_display():
    """Whether the module's import would find no X display: it imports
    pyautogui, which opens one as it is imported wherever X is the screen."""
    return os.name == "posix" and sys.platform != "darwin" and not os.environ.get("DISPLAY")


def _exact_or_refuse(parser, work):
    try:
        return work()
    except ValueError as error:
        parser.error(f"no exact odds for these amounts: {error}")


def floor_warning(initial_balance, max_loss, currency=""):
    """The warning line for a stop-loss floor below zero, or None."""
    floor = initial_balance - max_loss
    if floor >= 0:
        return None
    return (f"warning: the stop-loss floor (bankroll {money(initial_balance)} - stop-loss {money(max_loss)} = "
            f"{money(floor, currency)}) is below zero: the run may stake money the bankroll does not hold, "
            "and the figures assume it can")


def estimate_plan(expected_spins, rate):
    """What an estimate of ``expected_spins`` in all costs at ``rate`` spins
    a second: (the line that says so, the warning line when it is long)."""
    seconds = expected_spins / rate
    line = (f"estimating from {RUNS} simulated runs: about {count(expected_spins)} spins, {duration(seconds)} "
            f"at the {count(rate)} spins a second just measured")
    warning = None
    if seconds > LONG_ESTIMATE:
        warning = (f"warning: the estimate will take {duration(seconds)} ({count(expected_spins)} spins); "
                   "pass --exact-only to skip it")
    return line, warning


def _save_chart(parser, path, *chart_args):
    """The chart, written whole or not at all: drawn into a file beside
    the target and renamed over it."""
    import odds_chart

    partial = pathlib.Path(path).with_name(f".{pathlib.Path(path).name}.partial")
    try:
        odds_chart.save_chart(partial, *chart_args)
        os.replace(partial, path)
    except OSError as error:
        parser.error(f"--chart {path}: {error.strerror or error}")
    finally:
        partial.unlink(missing_ok=True)


def main(argv=None, out=None):
    out = out or sys.stdout
    parser = _parser()
    args = parser.parse_args(argv)
    _refuse_what_cannot_be_answered(parser, args)
    if not args.exact_only and no_display():
        parser.error("the estimates need an X display and DISPLAY is not set: "
                     "run it under tools/with_display, or pass --exact-only")
    win = WIN_CHANCE if args.win_chance is None else float(args.win_chance)
    amounts = (args.bankroll, args.goal, args.stop_loss)
    currency = args.currency

    def say(text=""):
        print(text, file=out, flush=True)

    # The answer first: the exact figures, before the module is imported
    # and before a run is played; a walk they cannot solve is refused before
    # a line is printed.
    exact = None
    if args.base_unit is not None:
        started = time.perf_counter()
        exact = _exact_or_refuse(parser, lambda: exact_odds(args.base_unit, *amounts, win))
        unit_took = time.perf_counter() - started
    lines = None
    if args.chips is not None or args.table is not None:
        import Kestrune

        casino, table = args.casino or CLI_CASINO, args.table
        if table is None:
            casino, table = CLI_CASINO, CLI_TABLE
            Kestrune.register_table(casino, table, chips=args.chips)
        chips = list(Kestrune.get_base_units(casino, table, currency))
        started = time.perf_counter()
        lines = _exact_or_refuse(parser, lambda: chip_lines(chips, *amounts, None, win))
        chips_took = time.perf_counter() - started

    say(f"Bankroll {money(args.bankroll)}, goal +{money(args.goal)}, stop-loss -{money(args.stop_loss)} {currency}; "
        f"win chance per spin {'24/37' if args.win_chance is None else args.win_chance}")
    warning = floor_warning(args.bankroll, args.stop_loss, currency)
    if warning:
        say(warning)
    if exact is not None:
        say("  " + describe_base_unit(args.base_unit, exact, None, currency) + f"  [exact in {unit_took * 1000:.1f} ms]")
    if lines is not None:
        say(f"  chips {', '.join(money(c) for c in chips)} of {table}: exact figures in {chips_took * 1000:.1f} ms")
        described = describe_chips(lines, None, currency)
        for text in described if args.exact_only else described[:-1]:   # the best one comes with the pick
            say("    " + text)

    pick = None
    if not args.exact_only:
        import Percentages
        import Tarvel as tarvel

        if exact is not None:
            rate = spin_rate(tarvel, args.base_unit, *amounts)
            total = exact.expected_spins * RUNS
            plan, warning = estimate_plan(total, rate)
            if warning:
                say(warning)
            say("  " + plan)
            Percentages.seed(args.seed)
            with Progress(total, "estimate"):
                estimate = tarvel.Tarvel_Percentage(args.base_unit, *amounts, "odds.py", True)
            low, high = interval(estimate)
            say(f"  base unit {money(args.base_unit, currency)}: estimate {percent(estimate)} "
                f"(95 % interval {percent(low)} to {percent(high)}), exact {percent(exact.percentage)}")
        if lines is not None and any(line.admissible for line in lines):
            longest = max((line for line in lines if line.admissible), key=lambda line: line.odds.expected_spins)
            rate = spin_rate(tarvel, longest.base_unit, *amounts)
            total = sum(line.odds.expected_spins for line in lines if line.admissible) * RUNS
            plan, warning = estimate_plan(total, rate)
            if warning:
                say(warning)
            say(f"  Tarvel's search over the chips, {plan}")
            Percentages.seed(args.seed)
            with Progress(total, "search"):
                _, estimates, (pick, _) = estimate_search(tarvel, casino, table, currency, *amounts, "odds.py")
            lines = [dataclasses.replace(line, estimate=estimates.get(i)) for i, line in enumerate(lines)]
            for text in describe_chips(lines, pick, currency):
                say("    " + text)

    if lines is not None and args.chart:
        _save_chart(parser, args.chart, lines, *amounts, pick, currency, win, args.base_unit)
        say(f"  chart: {args.chart}")
    return 0


def run(argv=None):
    """main, with Ctrl-C answered by one line and exit status 130."""
    try:
        return main(argv)
    except KeyboardInterrupt:
        print("odds.py: interrupted; nothing was written", file=sys.stderr, flush=True)
        return INTERRUPTED


if __name__ == "__main__":
    sys.exit(run())
