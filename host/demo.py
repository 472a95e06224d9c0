"""A host session on the simulated table, for the person watching.

The host's form writes the run settings, the simulated table "Orvane
Simulator" is seeded, and Tarvel_Strategy plays a live run with its
statistics window open: the table's time passes on a virtual clock (which
also gives the run its date), so a session of an hour or more plays in
seconds. The run's own output, its results history after every bet
selection, goes to run.log while a progress line shows the spins, the
balance and the table time; at the end the window closes by itself, and a
short summary says how the run ended and where its records, its e-mail
report, its log and a picture of its balance chart were written. Then the
estimates beside the exact odds: the success percentage of the base unit,
and the optimal one among a table's chips with a chart of the chance by
base unit; and last, the installer patches a copy of the host's page.

    make demo        # tools/with_display .venv/bin/python host/demo.py

Everything goes under out/demo/ in the repository (made afresh each time).
"""

import csv
import datetime
import email
import email.utils
import os
import shutil
import sys
import time as real_time
from pathlib import Path

import odds

if odds.no_display():
    sys.exit("The demo needs an X display and DISPLAY is not set: run it with `make demo`, which starts a private "
             "Xvfb, or under tools/with_display.")

import Kestrune  # after the display check: pyautogui opens the display as it is imported
import Live_Graph
import odds_chart
import Percentages
import settings_form
import Tarvel
from install_demo import install_into_copy
from virtual_clock import VirtualClock

REPO = Path(__file__).resolve().parent.parent
OUTPUT = REPO / "out" / "demo"
RUN_LOG = OUTPUT / "run.log"
CHART = OUTPUT / "success_by_base_unit.png"

CASINO = Kestrune.DEFAULT_CASINO            # "Orvane"
TABLE = Kestrune.DEFAULT_TABLE              # "Orvane Simulator"
ESTIMATE_TABLE = "Orvane High Roller"       # whose chips the optimal-base-unit search tries
CURRENCY = "USD"
BASE_UNIT = 2.5                             # on each of the two dozens
BANKROLL = 200
GOAL = 30
STOP_LOSS = 60
PLAYER = "player@example.org"
HOST_VERSION = "demo"
SEED = 8                                    # a session with ups and downs before it ends

# What the user picks in the strategy's form: a six-minute pause after every
# ten counted spins, and the "follow the winners" option.
FORM = dict(pause="10", mins="6", option="FTW")

WINDOW_STAYS = 3.0                          # seconds the finished chart stays open


# ---- the live session -----------------------------------------------------------

def prepare_output():
    """A fresh out/demo/ with the host's application-data folder in it."""
    if OUTPUT.exists():
        shutil.rmtree(OUTPUT)
    appdata = OUTPUT / "appdata"
    appdata.mkdir(parents=True)
    os.environ["APPDATA"] = str(appdata)
    return OUTPUT


def write_run_settings():
    """The settings file as the host's form writes it when the user submits."""
    path = settings_form.write_form_data(**FORM)
    print(f"Form settings for the next run: pause every {FORM['pause']} spins for {FORM['mins']} minutes, "
          f"option {FORM['option']} ({path})")
    return path


def set_up_table(clock):
    """The simulated table on the virtual clock; the casino holds the bankroll."""
    Kestrune.reset()
    Kestrune.configure(clock=clock, output_dir=OUTPUT / "records", seed=SEED)
    Kestrune.register_table(CASINO, TABLE, balance=BANKROLL)


class RunOutput:
    """The run's standard output: every line into run.log, and a progress
    line (spins, balance, table time) on the terminal instead of the lines.
    Each line the run prints is its results history after a bet selection,
    so the lines count the spins."""

    def __init__(self, log, terminal, clock):
        self.log = log
        self.terminal = terminal
        self.clock = clock
        self.lines = 0
        self.live = terminal.isatty()
        self.shown_at = None

    def write(self, text):
        self.log.write(text)
        new_lines = text.count("\n")
        if new_lines:
            self.lines += new_lines
            self.progress()
        return len(text)

    def flush(self):
        self.log.flush()

    def progress(self, final=False):
        # A terminal gets one line rewritten in place; a log of the demo
        # itself (not a terminal) a line every 25 spins.
        if not (final or (self.live and self._due()) or (not self.live and self.lines % 25 == 0)):
            return
        balance = Kestrune.table_balance(CASINO, TABLE)
        line = (f"  spins {self.lines:>4}   balance {balance:>8.2f} {CURRENCY}   "
                f"table time {Kestrune.format_time(self.clock.elapsed)}")
        self.terminal.write(("\r" + line) if self.live else (line + "\n"))
        if final and self.live:
            self.terminal.write("\n")
        self.terminal.flush()

    def _due(self):
        now = real_time.monotonic()
        if self.shown_at is None or now - self.shown_at >= 0.05:
            self.shown_at = now
            return True
        return False


def run_live_session(clock):
    """Tarvel_Strategy with live statistics, its output in run.log; returns
    the real seconds it took."""
    # The host started the run: it tells its window the run's bounds.
    Live_Graph.configure(auto_close_after=WINDOW_STAYS, png_path=str(OUTPUT / "balance_chart.png"),
                         goal=GOAL, stop_loss=STOP_LOSS, currency=CURRENCY)
    print(f"Live run at {CASINO} / {TABLE}: {money(BASE_UNIT)} on each of two dozens, bankroll {money(BANKROLL)}, "
          f"goal +{money(GOAL)}, stop-loss -{money(STOP_LOSS)}")
    print(f"The run's output (its results history after each bet selection) goes to {RUN_LOG}")
    sys.stdout.flush()
    terminal = sys.stdout
    started = real_time.perf_counter()
    with open(RUN_LOG, "w", encoding="utf-8") as log:
        output = RunOutput(log, terminal, clock)
        sys.stdout = output
        try:
            with clock.standing_in(Tarvel):     # the strategy's waits and date on the table's clock
                Tarvel.Tarvel_Strategy(CASINO, TABLE, CURRENCY, BASE_UNIT, BANKROLL, GOAL, STOP_LOSS, 0, PLAYER,
                                       HOST_VERSION, True)
        finally:
            sys.stdout = terminal
            output.progress(final=True)
    return real_time.perf_counter() - started


def money(value):
    """An amount as the demo writes it: as the odds command does, with the currency."""
    return odds.money(value, CURRENCY)


def read_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def print_summary(clock, real_seconds, settings_path):
    """What the run handed to the host, and whether the table agrees.
    Returns False when the table's balance differs from the tracked one or
    the dates of the records, the report and its file name disagree."""
    records = Kestrune.output_dir()
    _, *samples = read_rows(records / "balances.csv")        # run, spin, balance
    _, summary = read_rows(records / "runs.csv")
    date, _, _, _, _, _, final_balance, outcome, duration = summary
    table_balance = Kestrune.table_balance(CASINO, TABLE)
    agrees = table_balance == float(final_balance) == float(samples[-1][2])
    (report,) = sorted((records / "outbox").glob("*.eml"))
    message = email.message_from_bytes(report.read_bytes())
    sent = datetime.datetime.fromtimestamp(email.utils.parsedate_to_datetime(message["Date"]).timestamp())
    dates_agree = date == sent.strftime("%d/%m/%Y") and report.name.startswith(sent.strftime("%Y%m%d-"))

    print()
    print("Summary")
    print(f"  outcome:            {outcome}")
    print(f"  spins:              {samples[-1][1]}")
    print(f"  final balance:      {money(final_balance)} (started with {money(BANKROLL)})")
    print(f"  table's balance:    {money(table_balance)} "
          f"({'equal to the tracked balance' if agrees else 'DIFFERS from the tracked balance'})")
    print(f"  run length:         {duration} of table time on {date}, played in {real_seconds:.1f} s")
    print(f"  records:            {records / 'balances.csv'} (the balance at each spin), {records / 'runs.csv'}")
    print(f"  e-mail report:      {report} (from {message['From']} to {message['To']}, {message['Date']})")
    print(f"  dates:              {'the records, the report and its file name agree' if dates_agree else 'DISAGREE'}"
          f" on {date}")
    print(f"  run's output:       {RUN_LOG} ({RUN_LOG.read_text(encoding='utf-8').count(chr(10))} lines)")
    print(f"  balance chart:      {OUTPUT / 'balance_chart.png'}")
    consumed = "emptied by the run" if settings_path.read_text() == "" else "NOT emptied"
    print(f"  settings file:      {settings_path} ({consumed})")
    print(f"  virtual clock:      {clock.elapsed:.0f} s slept")
    return agrees and dates_agree


# ---- the estimates ------------------------------------------------------------------

def show_estimates():
    """What the host shows before a run, and how far chance moves it: the
    success percentage of the demo's base unit with its 95 % interval and the
    exact chance; then the optimal-base-unit search over a table's chips,
    each estimate beside its exact chance, and a chart of both."""
    Percentages.seed(SEED)
    print(f"\nEstimates for bankroll {money(BANKROLL)}, goal +{money(GOAL)}, stop-loss -{money(STOP_LOSS)} "
          f"({odds.RUNS} simulated runs each; 95 % intervals; exact chances of a 24/37 win per spin):")
    sys.stdout.flush()
    started = real_time.perf_counter()
    percentage = Tarvel.Tarvel_Percentage(BASE_UNIT, BANKROLL, GOAL, STOP_LOSS, PLAYER)
    took = real_time.perf_counter() - started
    exact = odds.exact_odds(BASE_UNIT, BANKROLL, GOAL, STOP_LOSS)
    print(f"  {odds.describe_base_unit(BASE_UNIT, exact, percentage, CURRENCY)} ({took:.2f} s)")
    # The chips of the larger table: the search plays 10000 runs for each
    # admissible chip, and a chip of a few cents plays thousands of spins a run.
    started = real_time.perf_counter()
    chips, estimates, (best, best_percentage) = odds.estimate_search(
        Tarvel, CASINO, ESTIMATE_TABLE, CURRENCY, BANKROLL, GOAL, STOP_LOSS, PLAYER)
    took = real_time.perf_counter() - started
    started = real_time.perf_counter()
    lines = odds.chip_lines(chips, BANKROLL, GOAL, STOP_LOSS, estimates)
    exact_took = real_time.perf_counter() - started
    print(f"  optimal base unit among the chips {', '.join(odds.money(c) for c in chips)} of {ESTIMATE_TABLE}: "
          f"{money(best)} with {odds.percent(best_percentage)} "
          f"({took:.2f} s; the exact chances of all the chips {exact_took * 1000:.1f} ms)")
    for text in odds.describe_chips(lines, best, CURRENCY):
        print(f"    {text}")
    odds_chart.save_chart(CHART, lines, BANKROLL, GOAL, STOP_LOSS, best, CURRENCY, base_unit=BASE_UNIT)
    print(f"  chart of the chance by base unit: {CHART}")
    print(f"  (any amounts: {Path(odds.__file__).relative_to(REPO)} --bankroll B --goal G --stop-loss L "
          f"--base-unit U --table \"{ESTIMATE_TABLE}\" --chart out.png)")


# ---- the installer ------------------------------------------------------------------

def install_strategy():
    """Add_strategy_Tarvel patches a copy of the host's page (in a fresh
    interpreter: importing the module is what installs)."""
    index_html, scripts_js = install_into_copy(OUTPUT / "ui")
    print(f"\nThe strategy is installed into a copy of the host's page: {index_html}")
    print(f"  and its script: {scripts_js}  (open {index_html.as_uri()} and pick \"Tarvel\")")


# ---- the session, section by section ------------------------------------------------

def main():
    prepare_output()
    # One start instant for the whole session: the table, the run's waits,
    # its date and the report's all read this clock.
    clock = VirtualClock(start=float(int(real_time.time())))
    settings_path = write_run_settings()
    set_up_table(clock)
    real_seconds = run_live_session(clock)
    agrees = print_summary(clock, real_seconds, settings_path)

    show_estimates()
    install_strategy()

    print(f"\nEverything is under {OUTPUT}")
    return 0 if agrees else 1


if __name__ == "__main__":
    sys.exit(main())
