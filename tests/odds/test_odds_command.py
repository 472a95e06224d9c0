"""The odds command as a user runs it: what it cannot answer it says in one
line, with exit status 2, and its help explains every option."""

import os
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
