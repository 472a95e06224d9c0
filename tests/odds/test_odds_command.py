"""The odds command as a user runs it: what it cannot answer it says in one
line, with exit status 2, and its help explains every option."""

import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

ODDS = Path(__file__).resolve().parents[2] / "host" / "odds.py"
AMOUNTS = ["--bankroll", "200", "--goal", "30", "--stop-loss", "60"]


def run_odds(args, cwd, without_display=False):
    # The modules this interpreter tests (a development build among them).
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    if without_display:
        env.pop("DISPLAY", None)
    return subprocess.run([sys.executable, str(ODDS), *args], capture_output=True, text=True, env=env, cwd=cwd,
                          timeout=300)


BAD_INPUTS = {
    "base unit 0": (
        [*AMOUNTS, "--base-unit", "0", "--exact-only"],
        "--base-unit 0.00 gives a stake per spin of 0.00; it must be greater than 0"),
    "base unit whose stake rounds to 0": (
        [*AMOUNTS, "--base-unit", "0.002", "--exact-only"],
        "--base-unit 0.002 gives a stake per spin of 0.00; it must be greater than 0"),
    "unknown table": (
        [*AMOUNTS, "--table", "Nowhere", "--exact-only"],
        "--table 'Nowhere': casino 'Orvane' has no such table; its tables are 'Orvane Simulator' and "
        "'Orvane High Roller'"),
    "unknown casino": (
        [*AMOUNTS, "--casino", "Elsewhere", "--table", "Orvane Simulator", "--exact-only"],
        "--casino 'Elsewhere': the host layer has no such casino; its casinos are 'Orvane'"),
    "chips of 0 and below": (
        [*AMOUNTS, "--chips", "0", "-5", "2", "--exact-only"],
        "argument --chips: a chip is worth more than 0, not 0"),
    "a chip given twice": (
        [*AMOUNTS, "--chips", "1", "2", "2.0", "--exact-only"],
        "--chips: 2.00 is given twice; a table's chips are distinct"),
    "a walk beyond the limit": (
        ["--bankroll", "100000", "--goal", "10000", "--stop-loss", "10000", "--base-unit", "0.01", "--exact-only"],
        "no exact odds for these amounts: a run of base_unit 0.01 can reach more than 1000000 balances; "
        "too many to solve exactly"),
    "a walk beyond the limit on a chip": (
        ["--bankroll", "100000", "--goal", "10000", "--stop-loss", "10000", "--chips", "0.01", "5", "--exact-only"],
        "no exact odds for these amounts: a run of base_unit 0.01 can reach more than 1000000 balances; "
        "too many to solve exactly"),
    "a stake too small to move the bankroll": (
        ["--bankroll", "1e17", "--goal", "100", "--stop-loss", "100", "--base-unit", "1", "--exact-only"],
        "no exact odds for these amounts: base_unit 1 gives a stake per spin of 2, too small to move a balance "
        "near initial_balance 1e+17"),
    "chart in a missing folder": (
        [*AMOUNTS, "--chips", "1", "5", "--chart", "missing-dir/x.png", "--exact-only"],
        "--chart missing-dir/x.png: there is no folder missing-dir to write it in"),
    "chart onto a folder": (
        [*AMOUNTS, "--chips", "1", "5", "--chart", ".", "--exact-only"],
        "--chart .: that is a folder; give the name of the PNG file to write"),
    "negative goal": (
        ["--bankroll", "200", "--goal", "-30", "--stop-loss", "60", "--base-unit", "2.5", "--exact-only"],
        "--goal -30.00: the goal is the profit the run plays for, an amount greater than 0 written without a sign"),
    "negative stop-loss": (
        ["--bankroll", "200", "--goal", "30", "--stop-loss", "-60", "--base-unit", "2.5", "--exact-only"],
        "--stop-loss -60.00: the stop-loss is the most the run may lose, an amount greater than 0 written without "
        "a sign"),
    "no bankroll": (
        ["--bankroll", "0", "--goal", "30", "--stop-loss", "60", "--chips", "1", "--exact-only"],
        "--bankroll 0.00: the bankroll is the balance the run starts with, an amount greater than 0 written "
        "without a sign"),
    "base unit above the goal": (
        [*AMOUNTS, "--base-unit", "40", "--exact-only"],
        "--base-unit 40.00 is not admissible: it is larger than the goal (30.00)"),
    "base unit above the bankroll": (
        ["--bankroll", "20", "--goal", "30", "--stop-loss", "60", "--base-unit", "25", "--exact-only"],
        "--base-unit 25.00 is not admissible: it is larger than the bankroll (20.00)"),
    "base unit above the goal and the stop-loss": (
        [*AMOUNTS, "--base-unit", "100", "--exact-only"],
        "--base-unit 100.00 is not admissible: it is larger than the goal (30.00) and the stop-loss (60.00)"),
    "no number": (
        ["--bankroll", "two hundred", "--goal", "30", "--stop-loss", "60", "--base-unit", "2", "--exact-only"],
        "argument --bankroll: invalid amount value: 'two hundred'"),
    "no finite number": (
        [*AMOUNTS, "--base-unit", "inf", "--exact-only"],
        "argument --base-unit: not a finite amount: inf"),
    "an abbreviated option": (
        ["--bankrol", "200", "--goal", "30", "--stop-loss", "60", "--base-unit", "2.5", "--exact-only"],
        "the following arguments are required: --bankroll"),
    "an abbreviated option beside the whole one": (
        [*AMOUNTS, "--base-unit", "2.5", "--exact-only", "--base", "3"],
        "unrecognized arguments: --base 3"),
    "another wheel for the module's estimates": (
        [*AMOUNTS, "--base-unit", "2.5", "--win-chance", "1/2"],
        "the estimates play the host's wheel (24/37); use --exact-only with another --win-chance"),
}


@pytest.mark.parametrize("args, said", BAD_INPUTS.values(), ids=BAD_INPUTS.keys())
def test_what_it_cannot_answer_it_says_in_one_line(tmp_path, args, said):
    done = run_odds(args, tmp_path)
    assert (done.returncode, done.stdout) == (2, ""), done.stderr
    assert "Traceback" not in done.stderr
    assert done.stderr.splitlines()[-1] == f"odds.py: error: {said}"
    assert list(tmp_path.iterdir()) == []


@pytest.mark.skipif(os.name == "nt", reason="the module needs an X display only where X is the screen")
def test_without_a_display_it_says_so_before_the_module_is_imported(tmp_path):
    done = run_odds([*AMOUNTS, "--base-unit", "2.5"], tmp_path, without_display=True)
    assert (done.returncode, done.stdout) == (2, ""), done.stderr
    assert "Traceback" not in done.stderr
    assert done.stderr.splitlines()[-1] == ("odds.py: error: the estimates need an X display and DISPLAY "
                                            "is not set: run it under tools/with_display, or pass --exact-only")
    exact = run_odds([*AMOUNTS, "--base-unit", "2.5", "--exact-only"], tmp_path, without_display=True)
    assert exact.returncode == 0 and "exact 44.16 %" in exact.stdout, exact.stderr


def test_its_help_explains_every_option(tmp_path):
    done = run_odds(["--help"], tmp_path)
    assert done.returncode == 0
    text = " ".join(done.stdout.split())
    assert "with its 95 % interval" in text and "%%" not in text
    for option, words in [("--bankroll BANKROLL", "the balance the run starts with"),
                          ("--goal GOAL", "the profit the run plays for"),
                          ("--stop-loss STOP_LOSS", "the most the run may lose"),
                          ("--currency CURRENCY", "the currency of the amounts")]:
        assert f"{option} {words}" in text, option


# What the command prints for amounts a player may give: each expected line
# in order, the exact figure before any estimate.
CASES = {
    "the exact figure first, then the estimate": (
        [*AMOUNTS, "--base-unit", "2.5", "--seed", "3"],
        ["Bankroll 200.00, goal +30.00, stop-loss -60.00 USD; win chance per spin 24/37",
         "  base unit 2.50 USD: exact 44.16 %, 143.1 spins expected  [exact in ",
         "  estimating from 10000 simulated runs: about 1.4 million spins, ",
         "  base unit 2.50 USD: estimate "]),
    "a floor below zero is warned of before the figures, which are those of a larger bankroll": (
        ["--bankroll", "50", "--goal", "30", "--stop-loss", "60", "--base-unit", "2.5", "--exact-only"],
        ["Bankroll 50.00, goal +30.00, stop-loss -60.00 USD; win chance per spin 24/37",
         "warning: the stop-loss floor (bankroll 50.00 - stop-loss 60.00 = -10.00 USD) is below zero: the run may "
         "stake money the bankroll does not hold, and the figures assume it can",
         "  base unit 2.50 USD: exact 44.16 %, 143.1 spins expected  ["]),
    "a large bankroll without an exponent": (
        ["--bankroll", "1000000", "--goal", "30", "--stop-loss", "60", "--base-unit", "2.5", "--exact-only"],
        ["Bankroll 1,000,000.00, goal +30.00, stop-loss -60.00 USD; win chance per spin 24/37",
         "  base unit 2.50 USD: exact 44.16 %"]),
    "a tiny chance is not written as 0.00 %": (
        ["--bankroll", "1000", "--goal", "500", "--stop-loss", "500", "--base-unit", "0.01", "--exact-only"],
        ["  base unit 0.01 USD: exact < 0.01 %, 924,987.8 spins expected"]),
    "a chip list with the best chip, exact only": (
        [*AMOUNTS, "--chips", "1", "5", "10", "--exact-only"],
        ["  chips 1.00, 5.00, 10.00 of Chips from the command line: exact figures in ",
         "    10.00 USD:  exact  58.89 %          8.2 spins expected",
         "    the best exact chance is 10.00 (58.89 %)"]),
    "the search: the exact chips first, then the estimates and the pick": (
        [*AMOUNTS, "--chips", "5", "10", "--seed", "1"],
        ["     5.00 USD:  exact  54.55 %         34.8 spins expected",
         "  Tarvel's search over the chips, estimating from 10000 simulated runs: about 429,616 spins, ",
         "    10.00 USD:  estimate ",
         "    the best exact chance is Tarvel's pick, 10.00"]),
}


@pytest.mark.parametrize("args, expected", CASES.values(), ids=CASES.keys())
def test_what_it_prints_for_a_player_s_amounts(tmp_path, args, expected):
    done = run_odds(args, tmp_path)
    assert done.returncode == 0, done.stderr
    printed = done.stdout.splitlines()
    at = -1
    for start in expected:
        found = [i for i, line in enumerate(printed) if line.startswith(start) and i > at]
        assert found, f"{start!r} after line {at} of:\n{done.stdout}"
        at = found[0]
    assert "e+" not in done.stdout
    # not a terminal: no progress bar
    assert "spins/s" not in done.stderr and "\r" not in done.stderr


LONG_RUN = ["--bankroll", "20000", "--goal", "2000", "--stop-loss", "10000", "--base-unit", "1"]


def on_a_terminal(args, cwd):
    """The command on a pseudo-terminal that is its controlling terminal, as
    a shell starts it: returns the process and the terminal's master end."""
    import pty

    import fcntl
    import struct
    import termios

    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 120, 0, 0))    # rows, columns
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p), COLUMNS="120", LINES="30")

    def controlling_terminal():
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    process = subprocess.Popen([sys.executable, str(ODDS), *args], stdin=slave, stdout=slave, stderr=slave,
                               cwd=cwd, env=env, start_new_session=True, preexec_fn=controlling_terminal)
    os.close(slave)
    return process, master


def read_until(master, wanted, limit=240):
    """What the terminal shows until ``wanted`` appears (or the command ends,
    or ``limit`` seconds pass, generous for a loaded machine)."""
    import select
    import time

    seen, deadline = b"", time.monotonic() + limit
    while not re.search(wanted, seen) and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 1)
        if ready:
            try:
                chunk = os.read(master, 65536)
            except OSError:              # the command ended and closed the terminal
                break
            if not chunk:
                break
            seen += chunk
    return seen


@pytest.mark.skipif(os.name == "nt", reason="a pseudo-terminal of POSIX")
def test_on_a_terminal_a_long_estimate_is_warned_of_shows_its_progress_and_ctrl_c_ends_it(tmp_path):
    process, master = on_a_terminal(LONG_RUN, tmp_path)
    try:
        shown = read_until(master, rb"\d\d left, [\d.]+\w? spins/s")     # a time left, once it has a rate
        text = shown.decode(errors="replace")
        # the answer, then the warning with the way out, then the bar with its time left
        assert text.index("spins expected") < text.index("warning: the estimate will take about") < text.index(
            "pass --exact-only to skip it") < text.index("estimate:"), text
        os.write(master, b"\x03")                 # Ctrl-C, as the terminal sends it
        rest = read_until(master, rb"nothing was written\r\n", limit=60).decode(errors="replace")
        assert process.wait(timeout=60) == 130
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        os.close(master)
    assert "Traceback" not in rest
    said = [line.strip("\r") for line in rest.replace("\r\n", "\n").split("\n") if line.strip("\r \x1b[A^C")]
    assert said[-1].endswith("odds.py: interrupted; nothing was written"), rest
    assert list(tmp_path.iterdir()) == []
