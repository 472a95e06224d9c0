"""Records, report e-mail and the other support services of the host."""

import csv
import email
import email.policy

import pytest

import Kestrune

CASINO = Kestrune.DEFAULT_CASINO
TABLE = Kestrune.DEFAULT_TABLE


@pytest.mark.parametrize("seconds, text", [
    (0, "0h 00m 00s"),
    (75, "0h 01m 15s"),
    (3599, "0h 59m 59s"),
    (3600, "1h 00m 00s"),
    (36059, "10h 00m 59s"),
    (75.9, "0h 01m 15s"),
])
def test_format_time(host, seconds, text):
    assert host.format_time(seconds) == text


def test_format_time_refuses_a_negative_length(host):
    with pytest.raises(ValueError):
        host.format_time(-1)


def test_run_records_are_appended_to_csv_files(host, tmp_path):
    out = tmp_path / "out"
    for spins, balances, row in [
        ([0, 1, 2], [100, 95, 105], ["16/12/2026", CASINO, "Tarvel", 5, 100, 5, 105, "Won", "0h 01m 21s"]),
        ([0, 1], [50, 40.5], ["16/12/2026", CASINO, "Tarvel", 2.5, 50, 10, 40.5, "Lost", "0h 00m 54s"]),
    ]:
        host.save_balance(spins)
        host.save_balance(balances)
        host.save_data(row)
    # The two calls of a run pair up into one row per sample, numbered by run.
    with open(out / "balances.csv", newline="") as f:
        assert list(csv.reader(f)) == [["run", "spin", "balance"],
                                       ["1", "0", "100"], ["1", "1", "95"], ["1", "2", "105"],
                                       ["2", "0", "50"], ["2", "1", "40.5"]]
    with open(out / "runs.csv", newline="") as f:
        rows = list(csv.reader(f))
    assert rows[0] == list(Kestrune.RUN_COLUMNS)
    assert rows[1:] == [
        ["16/12/2026", CASINO, "Tarvel", "5", "100", "5", "105", "Won", "0h 01m 21s"],
        ["16/12/2026", CASINO, "Tarvel", "2.5", "50", "10", "40.5", "Lost", "0h 00m 54s"],
    ]


def test_balances_go_on_numbering_the_runs_of_an_earlier_session_and_need_a_balance_per_spin(host, tmp_path):
    host.save_balance([0, 1])
    host.save_balance([10, 12.5])
    host.reset()                           # a later session, writing into the same folder
    host.configure(output_dir=tmp_path / "out")
    host.save_balance([0, 1, 2])
    with pytest.raises(ValueError, match="3 spin counts for 2 balances"):
        host.save_balance([10, 7.5])
    host.save_balance([0])
    host.save_balance([10])
    with open(tmp_path / "out" / "balances.csv", newline="") as f:
        assert list(csv.reader(f)) == [["run", "spin", "balance"], ["1", "0", "10"], ["1", "1", "12.5"],
                                       ["2", "0", "10"]]


def test_a_summary_row_needs_nine_values(host, tmp_path):
    with pytest.raises(ValueError, match="9 values"):
        host.save_data(["16/12/2026", CASINO, "Tarvel", 5, 100, 5, 105, "Won"])
    assert not (tmp_path / "out" / "runs.csv").exists()


def read_outbox(tmp_path):
    files = sorted((tmp_path / "out" / "outbox").glob("*.eml"))
    return [email.message_from_bytes(f.read_bytes(), policy=email.policy.default)
            for f in files]


def test_the_report_is_written_to_the_outbox(host, tmp_path):
    path = host.send_email(CASINO, TABLE, "player@example.org", "Won", "USD", 5, 100,
                           112.5, 10, "0h 12m 03s", "Tarvel",
                           from_addr="support@example.net")
    host.send_email(CASINO, TABLE, "player@example.org", "Lost", "USD", 5, 100,
                    40, 10, "0h 02m 00s", "Tarvel")
    assert path.parent == tmp_path / "out" / "outbox"
    first, second = read_outbox(tmp_path)
    assert first["To"] == "player@example.org"
    assert first["From"] == "support@example.net"
    assert first["Subject"] == f"Tarvel at {CASINO}: Won"
    body = first.get_content()
    for line in ["Table:            Orvane Simulator", "Final balance:    112.5",
                 "Profit:           12.5", "Duration:         0h 12m 03s",
                 "Base unit:        5", "Goal:             10"]:
        assert line in body
    assert second["From"] == Kestrune.DEFAULT_SENDER
    assert "Profit:           -60" in second.get_content()


def test_start_up_services_are_recorded(host, clock):
    host.mute(CASINO, TABLE)
    host.speak_message()
    clock.sleep(7)
    host.speak_message()
    assert host.get_table(CASINO, TABLE).muted
    times = [t for t, _ in host.spoken_messages()]
    assert times[1] - times[0] == 7
    host.click_at(960, 540.5)
    assert host.screen_clicks() == [(clock.time(), 960, 540.5)]
