"""One clock for a whole run on the host layer: the run's date, the report's
Date header and the report's file name all come from the virtual clock."""

import csv
import datetime
import email
import email.utils

import Kestrune
import Tarvel
from virtual_clock import VirtualClock

CASINO, TABLE = Kestrune.DEFAULT_CASINO, Kestrune.DEFAULT_TABLE


def test_the_clocks_datetime_tells_its_time():
    clock = VirtualClock(start=datetime.datetime(2031, 3, 4, 23, 59, 30).timestamp())
    assert clock.datetime.now() == datetime.datetime(2031, 3, 4, 23, 59, 30)
    clock.sleep(45)
    assert clock.datetime.now().date() == datetime.date(2031, 3, 5)
    assert clock.datetime.today() == clock.datetime.now()
    assert type(clock.datetime.now()) is datetime.datetime
    assert clock.datetime.now(datetime.timezone.utc).timestamp() == clock.time()
    assert clock.datetime(2000, 1, 2).year == 2000      # otherwise the real class


def test_every_date_of_a_run_is_the_clocks(tmp_path):
    # A start far from today, late in the evening: the run ends the next day.
    start = datetime.datetime(2031, 3, 4, 23, 58, 0)
    clock = VirtualClock(start=start.timestamp())
    Kestrune.reset()
    Kestrune.configure(clock=clock, output_dir=tmp_path, seed=2024)
    Kestrune.register_table(CASINO, TABLE, balance=100)
    real = Tarvel.time, Tarvel.datetime
    try:
        with clock.standing_in(Tarvel):
            Tarvel.Tarvel_Strategy(CASINO, TABLE, "USD", 1, 100, 10, 20, [0, 60, "FTW"], "player@example.com",
                                   "1.0", False)
    finally:
        Kestrune.reset()
    assert (Tarvel.time, Tarvel.datetime) == real
    end = datetime.datetime.fromtimestamp(clock.time())
    assert end.date() == datetime.date(2031, 3, 5), "the run should cross midnight"

    with open(tmp_path / "runs.csv", newline="", encoding="utf-8") as f:
        (_, summary), = [list(csv.reader(f))]
    (report,) = (tmp_path / "outbox").glob("*.eml")
    sent = email.utils.parsedate_to_datetime(email.message_from_bytes(report.read_bytes())["Date"])
    assert summary[0] == end.strftime("%d/%m/%Y") == "05/03/2031"
    assert datetime.datetime.fromtimestamp(sent.timestamp()).date() == end.date()
    assert report.name.startswith(end.strftime("%Y%m%d-"))
