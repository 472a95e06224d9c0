# Every function called as a host calls it, with its results used; the
# names a host may replace, replaced. Type-checked only, never run.
import datetime
import json
import os
import time
from decimal import Decimal
from fractions import Fraction

import Add_strategy_Tarvel
import Kestrune
import Live_Graph
import Percentages
import Tarvel

settings = Tarvel.read_data_from_file(os.path.join("APPDATA", "form_data.txt"))
pause, mins, option = Tarvel.process_data({"pause": "5", "mins": 2})
dozen: int = Tarvel.get_dozen(17) + Tarvel.get_dozen(12.5) + Tarvel.get_dozen(Fraction(3, 2))
history: list[int] = Tarvel.last_two_hit([1, 2]) + Tarvel.last_two_losers((3,))
history += Tarvel.two_and_last_one_hit(history) + Tarvel.two_and_last_one_non_hit([])
dozens, first_round, results = Tarvel.bet_on_dozens("Orvane", "Orvane Simulator", "FTW", [], True)
dozens, first_round, results = Tarvel.bet_on_dozens(
    casino="Orvane", table="Orvane Simulator", option="SDFLD", results=results, first_round=first_round
)
backed: int = dozens[0]

Tarvel.Tarvel_Strategy("Orvane", "Orvane Simulator", "USD", 5, 100, 30, 50, [5, 2, "FTW"], "me@example.org", "1.0", True)
Tarvel.Tarvel_Strategy(
    casino="Orvane", table="Orvane Simulator", currency="USD", base_unit=Decimal("2.5"), initial_balance=Decimal(100),
    goal=Decimal(30), max_loss=Decimal(50), number=0, to_addr="me@example.org", version=1, liveStats=False,
)

answer: str = Tarvel.Tarvel_Simulator(1, 100, 10, 20)
won = Tarvel.Tarvel_Simulator(base_unit=0.5, initial_balance=100.0, goal=10, max_loss=Fraction(41, 2)) == "yes"
percentage: float = Tarvel.Tarvel_Percentage(2.5, 200, 30, 60, "me") + Tarvel.Tarvel_Percentage(
    base_unit=Decimal("2.5"), initial_balance=200, goal=30, max_loss=60, username=None, already_checked=True
)
chip, best = Tarvel.Tarvel_Optimal_Base_Unit("Orvane", "Orvane Simulator", "USD", 100, 10, 20, "me")
chip, best = Tarvel.Tarvel_Optimal_Base_Unit(
    casino="Orvane", table="Orvane Simulator", currency="USD", initial_balance=100, goal=10, max_loss=20, username="me"
)
print(f"{chip}: {best:.2f} %")


class Clock:
    """A stand-in for `time`, as a host puts one in the module's namespace."""

    def time(self) -> float:
        return 0.0

    def sleep(self, seconds: float) -> None:
        pass


Tarvel.time = Clock()
Tarvel.time = time
Tarvel.datetime = datetime.datetime
Tarvel.os = os
Tarvel.json = json
Tarvel.Kestrune = Kestrune
Tarvel.Percentages = Percentages
Tarvel.Live_Graph = Live_Graph

Add_strategy_Tarvel.add_code_after_line(Add_strategy_Tarvel.file_path_html, Add_strategy_Tarvel.code1, "<p>")
Add_strategy_Tarvel.add_code_after_two_lines(
    file_path=Add_strategy_Tarvel.file_path_js, code_to_add=Add_strategy_Tarvel.code4, target_line="}"
)
Add_strategy_Tarvel.add_code_after_three_lines(
    os.path.join(Add_strategy_Tarvel.base_path, "index.html"), Add_strategy_Tarvel.code2, target_line="<div>"
)
lines = Add_strategy_Tarvel.code3.splitlines() + [Add_strategy_Tarvel.sys.platform, Add_strategy_Tarvel.os.sep]
