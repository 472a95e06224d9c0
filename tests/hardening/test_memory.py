"""Leaks and memory.

Every entry point is called thousands of times on its success and on its
error paths, and the measures a release interpreter offers must stay flat:
sys.getallocatedblocks() (pymalloc's live blocks; always 0 under
PYTHONMALLOC=malloc, as in the sanitizer run), the number of objects the
garbage collector tracks, and the process's resident size. A leak of one
object per call shows as thousands of blocks or objects.

Then a live run of 100000 counted spins at virtual time: what it holds at
its end, beyond what it held at its start, must be its results history and
its two statistics series (the lists and the numbers in them), and nothing
else; and its spins must go as fast at its end as at its start, as far as
the plain rendering's do.
"""

import builtins
import gc
import sys
import time
import tracemalloc
import types

import pytest

import Tarvel
import reference
from figures import SANITIZED, record_figure
from module_functions import ALL_FUNCTIONS
from recording_host import HostFailure

CALLS = 1000 if SANITIZED else 5000


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4096


def measures():
    gc.collect()
    return sys.getallocatedblocks(), len(gc.get_objects()), resident_bytes()


def repeat(call, times):
    for _ in range(times):
        try:
            call()
        except Exception:        # noqa: BLE001 - the error paths are the point
            pass


# ---- cheap hosts -------------------------------------------------------------------

class Table:
    """A table without bookkeeping: answers only, so that it holds nothing."""

    def __init__(self, numbers, fail_at=None):
        self.numbers = numbers
        self.reads = 0
        self.calls = 0
        self.fail_at = fail_at

    def _tick(self):
        self.calls += 1
        if self.calls == self.fail_at:
            raise HostFailure("the table went away")

    def max_bets(self, casino, table):
        self._tick()
        return (50, 100, 150, 200, 300, 500)

    def is_light(self, casino, table):
        self._tick()
        return False

    def can_I_bet(self, casino, table):
        self._tick()
        return True

    def bet_time_closed(self, casino, table):
        self._tick()
        return True

    def result_check(self, casino, table, position):
        self._tick()
        self.reads += 1
        return self.numbers(self.reads)

    def optimize_bet_placement(self, casino, table, currency, dozens, stake, version):
        self._tick()
        return "Old way"

    def find_best_combination(self, casino, table, currency, per_dozen, version):
        self._tick()
        return {per_dozen: 1}

    def get_base_units(self, casino, table, currency):
        self._tick()
        return [5, 1, 25]

    def format_time(self, seconds):
        self._tick()
        return "1 s"

    def __getattr__(self, name):     # clicks, records, report: nothing to answer
        def operation(*args, **kwargs):
            self._tick()
        return operation


class Clock:
    def __init__(self):
        self.now = 1_000_000.0

    def time(self):
        return self.now

    def sleep(self, seconds):
        self.now += seconds


class Window:
    def __init__(self, *args):
        self.updates = 0

    def update_graph(self, title, spins, balances, stake):
        self.updates += 1

    def keep_alive(self):
        pass

    def run(self):
        pass


@pytest.fixture
def cheap_host(monkeypatch):
    def install(numbers=lambda read: 14, fail_at=None):
        table = Table(numbers, fail_at)
        monkeypatch.setattr(Tarvel, "Kestrune", table)
        monkeypatch.setattr(Tarvel, "time", Clock())
        monkeypatch.setattr(Tarvel, "Live_Graph", types.SimpleNamespace(LiveGraph=Window))
        monkeypatch.setattr(Tarvel, "pyautogui", types.SimpleNamespace(size=lambda: (1920, 1080)))
        return table
    monkeypatch.setattr(builtins, "print", lambda *args: None)
    return install


def wheel(numbers):
    state = {"spin": 0}

    def spin_wheel():
        state["spin"] += 1
        value = numbers[state["spin"] % len(numbers)]
        if isinstance(value, Exception):
            raise value
        return value

    return types.SimpleNamespace(spin_wheel=spin_wheel)


# ---- every entry point, many times ---------------------------------------------------

def short_run(**overrides):
    arguments = dict(casino="Orvane", table="Lightning Roulette", currency="USD", base_unit=5,
                     initial_balance=100, goal=20, max_loss=50, number=[2, 1, "SDFTD"],
                     to_addr="player@example.com", version="1.0", liveStats=True)
    arguments.update(overrides)
    return lambda: Tarvel.Tarvel_Strategy(**arguments)


def cases(tmp_path, monkeypatch, cheap_host, installer):
    settings = tmp_path / "settings.txt"
    settings.write_text('{"pause": "2", "mins": 3, "options_Tarvel": "FTW"}')
    page = tmp_path / "page.txt"
    code, anchor = "\nT\n", "ANCHOR"

    def rewrite(name):
        def call():
            page.write_text("head\nANCHOR\none\ntwo\nthree\n")
            getattr(installer, name)(str(page), code, anchor)
        return call

    cheap_host()

    def with_host(call, fail_at=None):
        def prepared():
            Tarvel.Kestrune = Table(lambda read: 14, fail_at)   # a fresh table: its call count from 0
            return call()
        return prepared

    monkeypatch.setattr(Tarvel, "Percentages", wheel([14, 30, 5, 0, 20]))
    return {
        "get_dozen": (lambda: Tarvel.get_dozen(14.5), lambda: Tarvel.get_dozen("14")),
        "last_two_hit": (lambda: Tarvel.last_two_hit([1, 2, 0, 3]), lambda: Tarvel.last_two_hit(None)),
        "last_two_losers": (lambda: Tarvel.last_two_losers([1, 0]), lambda: Tarvel.last_two_losers([7])),
        "two_and_last_one_hit": (lambda: Tarvel.two_and_last_one_hit([3, 2]),
                                 lambda: Tarvel.two_and_last_one_hit(5)),
        "two_and_last_one_non_hit": (lambda: Tarvel.two_and_last_one_non_hit([1, 2]),
                                     lambda: Tarvel.two_and_last_one_non_hit(5.0)),
        "process_data": (lambda: Tarvel.process_data({"pause": 1}), lambda: Tarvel.process_data([])),
        "read_data_from_file": (lambda: Tarvel.read_data_from_file(str(settings)),
                                lambda: Tarvel.read_data_from_file(str(tmp_path / "missing.txt"))),
        "bet_on_dozens": (with_host(lambda: Tarvel.bet_on_dozens("Orvane", "T", "FTW", [], True)),
                          with_host(lambda: Tarvel.bet_on_dozens("Stake_us", "T", "FTW", [], True), fail_at=1)),
        "Tarvel_Strategy": (with_host(short_run()), with_host(short_run(), fail_at=30)),
        "Tarvel_Simulator": (lambda: Tarvel.Tarvel_Simulator(1, 10.0, 3, 6),
                             lambda: Tarvel.Tarvel_Simulator(0.001, 10, 3, 6)),
        "Tarvel_Percentage": (lambda: Tarvel.Tarvel_Percentage(1, 10, 0, 6, "u", True),
                              lambda: Tarvel.Tarvel_Percentage(1, 10, 3, 6, "u", RaisingTruth())),
        "Tarvel_Optimal_Base_Unit": (with_host(lambda: Tarvel.Tarvel_Optimal_Base_Unit("O", "T", "USD", 10, 0, 6, "u")),
                                     with_host(lambda: Tarvel.Tarvel_Optimal_Base_Unit("O", "T", "USD", 10, 3, 6, "u"),
                                               fail_at=1)),
        "add_code_after_line": (rewrite("add_code_after_line"),
                                lambda: installer.add_code_after_line(str(tmp_path / "missing"), code, anchor)),
        "add_code_after_two_lines": (rewrite("add_code_after_two_lines"),
                                     lambda: installer.add_code_after_two_lines(str(page), code, "absent")),
        "add_code_after_three_lines": (rewrite("add_code_after_three_lines"),
                                       lambda: installer.add_code_after_three_lines(str(page), 5, anchor)),
    }


class RaisingTruth:
    def __bool__(self):
        raise ValueError("no truth")


# Calls that cost a whole simulated estimate or a file rewrite each are
# made fewer times; still far more than the allowed growth.
FEWER = {"Tarvel_Strategy": 5, "Tarvel_Percentage": 10, "Tarvel_Optimal_Base_Unit": 10, "add_code_after_line": 5,
         "add_code_after_two_lines": 5, "add_code_after_three_lines": 5}
ENTRY_POINTS = [name for _, name in ALL_FUNCTIONS]


@pytest.mark.parametrize("path", ["success", "error"])
@pytest.mark.parametrize("name", ENTRY_POINTS)
def test_repeated_calls_leave_memory_flat(tmp_path, monkeypatch, cheap_host, installer, name, path):
    success, error = cases(tmp_path, monkeypatch, cheap_host, installer)[name]
    call = success if path == "success" else error
    outcome = None
    try:
        outcome = call()
    except Exception as failure:       # noqa: BLE001
        outcome = failure
    if name.startswith("add_code"):        # the installer reports its errors in print
        assert outcome is None
    else:
        assert isinstance(outcome, Exception) == (path == "error"), outcome
    del outcome

    times = CALLS // FEWER.get(name, 1)
    repeat(call, times // 5)            # caches, free lists, interned names
    blocks, objects, resident = measures()
    repeat(call, times)
    blocks_after, objects_after, resident_after = measures()

    allowed = times // 4                # a leak of one block or object a call gives `times`
    assert blocks_after - blocks < allowed, f"{blocks_after - blocks} more blocks after {times} calls"
    assert objects_after - objects < allowed, f"{objects_after - objects} more objects after {times} calls"
    if not SANITIZED:   # the address sanitizer holds freed memory back in quarantine
        assert resident_after - resident < 8 * 2**20, f"{resident_after - resident} more resident bytes"
    REPEATED.append((times, blocks_after - blocks, objects_after - objects))


REPEATED = []


@pytest.fixture(scope="module", autouse=True)
def repeated_calls_figure():
    yield
    if REPEATED:
        record_figure("repeated calls", f"{len(REPEATED)} paths of {len(ENTRY_POINTS)} entry points, "
                                        f"{min(t for t, _, _ in REPEATED)}-{max(t for t, _, _ in REPEATED)} calls each",
                      f"largest growth {max(b for _, b, _ in REPEATED):+d} blocks, "
                      f"{max(o for _, _, o in REPEATED):+d} gc-tracked objects")


# ---- a long run --------------------------------------------------------------------

SPINS = 20_000 if SANITIZED else 100_000


def test_a_long_run_holds_only_its_history_and_statistics(cheap_host, monkeypatch):
    # SDFTD backs dozen 2 and the newest outer dozen, here always 1, which
    # it finds one or two entries back. Win, win, lose: the balance goes
    # round 105, 110, 100 until SPINS spins are counted, then wins carry
    # it to the goal.
    history_reads = 1                   # the first read (5) settles SDFTD
    cycle = (14, 5, 0)

    def numbers(read):
        spin = read - history_reads
        return 5 if spin == 0 else cycle[(spin - 1) % 3] if spin <= SPINS else 14

    table = cheap_host(numbers)
    seen = {}
    marks = {}

    class MeasuringTable(type(table)):
        def max_bets(self, casino, table_name):
            marks["start"] = tracemalloc.get_traced_memory()[0]
            return super().max_bets(casino, table_name)

        def save_balance(self, values):
            if "end" not in marks:
                marks["end"] = tracemalloc.get_traced_memory()[0]

                seen["spins"] = values

    measuring = MeasuringTable(numbers)
    monkeypatch.setattr(Tarvel, "Kestrune", measuring)

    class KeepingWindow(Window):
        def update_graph(self, title, spins, balances, stake):
            seen["balances"] = balances

    monkeypatch.setattr(Tarvel, "Live_Graph", types.SimpleNamespace(LiveGraph=KeepingWindow))
    monkeypatch.setattr(builtins, "print", lambda results: seen.__setitem__("results", results))

    tracemalloc.start()
    try:
        Tarvel.Tarvel_Strategy("Orvane", "Lightning Roulette", "USD", 5, 100, 20, 50, [0, 0, "SDFTD"],
                               "player@example.com", "1.0", True)
        counted = len(seen["spins"]) - 1     # one sample per staked pass, and the last
        entries = len(seen["results"])
        assert SPINS < counted < SPINS + 5 and len(seen["balances"]) == counted + 1
        assert entries == history_reads + counted
        # What the history and the series hold is what freeing them gives back.
        after_run = tracemalloc.get_traced_memory()[0]
        del seen["results"]
        without_history = tracemalloc.get_traced_memory()[0]
        del seen["spins"], seen["balances"]
        without_series = tracemalloc.get_traced_memory()[0]
    finally:
        tracemalloc.stop()

    growth = marks["end"] - marks["start"]
    history = after_run - without_history
    series = without_history - without_series
    unexplained = growth - history - series
    assert history <= 8 * entries * 1.2 + 1024, "the history holds more than its entry pointers"
    assert abs(unexplained) < 64 * 1024, (growth, history, series)
    record_figure("memory of a long live run", f"{growth / 2**20:.2f} MiB after {counted} spins",
                  f"history {history / 2**20:.2f} MiB ({history / entries:.1f} B an entry), "
                  f"statistics series {series / 2**20:.2f} MiB, other {unexplained:+d} bytes")


# ---- the spin rate over a long run -----------------------------------------------------

# How much more the module may slow down from a long run's start to its end
# than the plain rendering does on the same run. A per-spin cost that grows
# with the run (a history copied or walked at every spin) slows the end of a
# 100000-spin run tenfold or more; timing noise on a loaded machine moves the
# ratio by a few tens of percent.
SLOWDOWN_ALLOWANCE = 1.5
RATE_WINDOW = SPINS // 10


def spin_rates(run, numbers):
    """Spins a second of thread CPU time over the run's first and its last
    RATE_WINDOW counted spins, from the table's reads."""
    marks = {}
    windows = {1000: "start", 1000 + RATE_WINDOW: "start", SPINS - RATE_WINDOW: "end", SPINS: "end"}

    def timed(read):
        if read in windows:
            marks.setdefault(windows[read], []).append(time.thread_time())
        return numbers(read)

    run(Table(timed))
    return {window: RATE_WINDOW / (end - start) for window, (start, end) in marks.items()}


def test_a_long_run_keeps_its_spin_rate_as_the_plain_rendering_does(monkeypatch):
    # The long run of the test above: win, win, lose until SPINS spins are
    # counted, then wins to the goal.
    cycle = (14, 5, 0)

    def numbers(read):
        spin = read - 1
        return 5 if spin == 0 else cycle[(spin - 1) % 3] if spin <= SPINS else 14

    arguments = ("Orvane", "Lightning Roulette", "USD", 5, 100, 20, 50, [0, 0, "SDFTD"], "player@example.com",
                 "1.0", False)
    quiet = lambda *args: None  # noqa: E731 - the history printed at every selection, to no sink

    def on_module(table):
        with pytest.MonkeyPatch.context() as mp:
            for name, value in (("Kestrune", table), ("time", Clock()), ("pyautogui", types.SimpleNamespace(
                    size=lambda: (1920, 1080)))):
                mp.setattr(Tarvel, name, value)
            mp.setattr(builtins, "print", quiet)
            Tarvel.Tarvel_Strategy(*arguments)

    def on_plain(table):
        host = types.SimpleNamespace(Kestrune=table, time=Clock(), pyautogui=types.SimpleNamespace(
            size=lambda: (1920, 1080)), datetime=Tarvel.datetime, print=quiet)
        reference.live_run(host, *arguments)

    module, plain = spin_rates(on_module, numbers), spin_rates(on_plain, numbers)
    module_slowdown, plain_slowdown = module["start"] / module["end"], plain["start"] / plain["end"]
    record_figure("spin rate of a long live run", f"{module['start']:,.0f} then {module['end']:,.0f} spins/s",
                  f"plain rendering {plain['start']:,.0f} then {plain['end']:,.0f} spins/s, over "
                  f"{RATE_WINDOW} spins near the start and at the end of {SPINS}")
    assert module_slowdown < plain_slowdown * SLOWDOWN_ALLOWANCE, (module, plain)
