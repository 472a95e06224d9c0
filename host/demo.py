"""A host session on the simulated table, for the person watching.

The host's form writes the run settings, the simulated table "Orvane
Simulator" is seeded, and Tarvel_Strategy plays a live run with its
statistics window open: the table's time passes on a virtual clock, so a
session of an hour or more plays in seconds. The run prints its results history after every bet selection; at
the end the window closes by itself, and a short summary says how the run
ended and where its records, its e-mail report and a picture of its balance
chart were written. Then the estimates: the success percentage of the
base unit and the optimal one among the table's chips; and last, the
installer patches a copy of the host's page.

    make demo        # tools/with_display .venv/bin/python host/demo.py

Everything goes under out/demo/ in the repository (made afresh each time).
"""

import csv
import email
import os
import shutil
import sys
import time as real_time
from pathlib import Path

import Kestrune
import Live_Graph
import Percentages
import settings_form
import Tarvel
from install_demo import install_into_copy
from virtual_clock import VirtualClock

REPO = Path(__file__).resolve().parent.parent
OUTPUT = REPO / "out" / "demo"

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


def run_live_session(clock):
    """Tarvel_Strategy with live statistics; returns the real seconds it took."""
    Live_Graph.configure(auto_close_after=WINDOW_STAYS, png_path=str(OUTPUT / "balance_chart.png"))
    print(f"Live run at {CASINO} / {TABLE}: {BASE_UNIT} {CURRENCY} on each of two dozens, bankroll {BANKROLL}, "
          f"goal +{GOAL}, stop-loss -{STOP_LOSS}")
    print("Results history after each bet selection:")
    sys.stdout.flush()
    real_time_module = Tarvel.time
    Tarvel.time = clock                     # the strategy's waits pass on the table's clock
    started = real_time.perf_counter()
    try:
        Tarvel.Tarvel_Strategy(CASINO, TABLE, CURRENCY, BASE_UNIT, BANKROLL, GOAL, STOP_LOSS, 0, PLAYER,
                               HOST_VERSION, True)
    finally:
        Tarvel.time = real_time_module
    return real_time.perf_counter() - started


def read_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def print_summary(clock, real_seconds, settings_path):
    """What the run handed to the host, and whether the table agrees.
    Returns False when the table's balance differs from the tracked one."""
    records = Kestrune.output_dir()
    spins, balances = read_rows(records / "balances.csv")
    _, summary = read_rows(records / "runs.csv")
    date, _, _, _, _, _, final_balance, outcome, duration = summary
    table_balance = Kestrune.table_balance(CASINO, TABLE)
    agrees = table_balance == float(final_balance)
    (report,) = sorted((records / "outbox").glob("*.eml"))
    message = email.message_from_bytes(report.read_bytes())

    print()
    print("Summary")
    print(f"  outcome:            {outcome}")
    print(f"  spins:              {spins[-1]}")
    print(f"  final balance:      {final_balance} {CURRENCY} (started with {BANKROLL})")
    print(f"  table's balance:    {table_balance:g} {CURRENCY} "
          f"({'equal to the tracked balance' if agrees else 'DIFFERS from the tracked balance'})")
    print(f"  run length:         {duration} of table time on {date}, played in {real_seconds:.1f} s")
    print(f"  records:            {records / 'balances.csv'} (spins and balances), {records / 'runs.csv'}")
    print(f"  e-mail report:      {report} (from {message['From']} to {message['To']})")
    print(f"  balance chart:      {OUTPUT / 'balance_chart.png'}")
    consumed = "emptied by the run" if settings_path.read_text() == "" else "NOT emptied"
    print(f"  settings file:      {settings_path} ({consumed})")
    print(f"  virtual clock:      {clock.elapsed:.0f} s slept")
    return agrees


# ---- the estimates ------------------------------------------------------------------

def show_estimates():
    """What the host shows before a run: the success percentage of the demo's
    base unit, and the table chip with the best one (10000 simulated runs per
    chip)."""
    Percentages.seed(SEED)
    print(f"\nEstimates for bankroll {BANKROLL}, goal +{GOAL}, stop-loss -{STOP_LOSS}:")
    sys.stdout.flush()
    started = real_time.perf_counter()
    percentage = Tarvel.Tarvel_Percentage(BASE_UNIT, BANKROLL, GOAL, STOP_LOSS, PLAYER)
    print(f"  base unit {BASE_UNIT}: {percentage}% of 10000 simulated runs reach the goal "
          f"({real_time.perf_counter() - started:.2f} s)")
    # The chips of the larger table: the search plays 10000 runs for each
    # admissible chip, and a chip of a few cents plays thousands of spins a run.
    chips = Kestrune.get_base_units(CASINO, ESTIMATE_TABLE, CURRENCY)
    started = real_time.perf_counter()
    best, best_percentage = Tarvel.Tarvel_Optimal_Base_Unit(CASINO, ESTIMATE_TABLE, CURRENCY, BANKROLL, GOAL,
                                                            STOP_LOSS, PLAYER)
    print(f"  optimal base unit among the chips {chips} of {ESTIMATE_TABLE}: {best} with {best_percentage}% "
          f"({real_time.perf_counter() - started:.2f} s)")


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
    clock = VirtualClock()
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
