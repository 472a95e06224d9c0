"""A whole live run on the host layer at virtual time: the simulated table,
the real statistics window, the settings file written as the host's form
writes it, and the module's own bet selection."""

import csv
import email

import pytest

import Kestrune
import Live_Graph
import settings_form
import Tarvel
from live_run_fakes import DEFAULT_SENDER, LOST, STRATEGY, WON
from virtual_clock import VirtualClock

CASINO, TABLE = Kestrune.DEFAULT_CASINO, Kestrune.DEFAULT_TABLE


@pytest.fixture
def session(monkeypatch, tmp_path):
    clock = VirtualClock()
    Kestrune.reset()
    Kestrune.configure(clock=clock, output_dir=tmp_path / "records", seed=2024)
    Kestrune.register_table(CASINO, TABLE, balance=200)     # the casino holds the run's bankroll
    monkeypatch.setattr(Tarvel, "time", clock)
    monkeypatch.setenv("APPDATA", str(tmp_path / "appdata"))
    monkeypatch.delenv("TARVEL_REPORT_SENDER", raising=False)
    Live_Graph.configure(auto_close_after=0, png_path=str(tmp_path / "chart.png"))
    yield clock, tmp_path
    Live_Graph.configure(auto_close_after=None, png_path=None)
    Kestrune.reset()


def rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def test_a_whole_run_keeps_the_tracked_balance_equal_to_the_tables(session, capsys):
    clock, folder = session
    settings_path = settings_form.write_form_data(pause="12", mins="6", option="SDFTD")

    Tarvel.Tarvel_Strategy(CASINO, TABLE, "USD", 2.5, 200, 30, 60, 0, "player@example.com", "2.4", True)

    header, *samples = rows(folder / "records" / "balances.csv")
    assert header == ["run", "spin", "balance"] and {run for run, _, _ in samples} == {"1"}
    spins, balances = [spin for _, spin, _ in samples], [balance for _, _, balance in samples]
    header, summary = rows(folder / "records" / "runs.csv")
    assert summary[:6] == [summary[0], CASINO, STRATEGY, "2.5", "200", "30"]
    final_balance, outcome = float(summary[6]), summary[7]
    assert final_balance == float(balances[-1])
    assert outcome == (WON if final_balance >= 230 else LOST)

    # The casino's balance, settled by the table from the chips actually laid,
    # is the balance the run tracked from its own arithmetic.
    assert Kestrune.table_balance(CASINO, TABLE) == final_balance

    table = Kestrune.get_table(CASINO, TABLE)
    counted = int(spins[-1])
    assert len(table.settled) == counted >= 12
    assert [int(s) for s in spins] == sorted(int(s) for s in spins)
    # Pauses every 12 counted spins, six minutes each, with keep-alive chips
    # taken back at once.
    pauses = (counted - 1) // 12
    keep_alive = [t for t, action, detail in table.clicks if action == "chip" and detail[0] == "black"]
    undone = [t for t, action, detail in table.clicks if action == "undo"]
    assert pauses <= len(keep_alive) <= 2 * pauses and len(undone) == len(keep_alive)
    assert clock.elapsed >= pauses * 360 * 0.8

    # One printed history per selection, the last one holding every counted spin.
    printed = capsys.readouterr().out.splitlines()
    assert len(printed) == len(spins) - 1
    assert printed[-1].count(",") + 1 >= counted

    assert open(settings_path).read() == ""
    (report,) = (folder / "records" / "outbox").glob("*.eml")
    message = email.message_from_bytes(report.read_bytes())
    assert message["From"] == DEFAULT_SENDER and message["To"] == "player@example.com"
    assert (folder / "chart.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
