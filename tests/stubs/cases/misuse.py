# Uses a type checker must refuse, each marked with the error code it must
# report on that line. Type-checked only, never run.
from decimal import Decimal

import Add_strategy_Tarvel
import Kestrune
import Tarvel

Tarvel.get_dozen(result=7)  # E: call-arg
Tarvel.get_dozen()  # E: call-arg
Tarvel.get_dozen("7")  # E: arg-type
Tarvel.Tarvel_Simulator(1, 100, 10)  # E: call-arg
Tarvel.Tarvel_Simulator(Decimal(1), "100", 10, 20)  # E: arg-type
Tarvel.Tarvel_Percentage(1, 100, 10, 20, "me", already_check=True)  # E: call-arg
Tarvel.no_such_function(5)  # E: attr-defined
spins: int = Tarvel.Tarvel_Simulator(1, 100, 10, 20)  # E: assignment
Tarvel.Tarvel_Percentage(1, 100, 10, 20, "me").upper()  # E: attr-defined
dozens, first_round = Tarvel.bet_on_dozens("c", "t", "FTW", [1, 2], False)  # E: misc
Add_strategy_Tarvel.add_code_after_line("index.html", "\n<p>\n")  # E: call-arg


class ClockWithoutSleep:
    def time(self) -> float:
        return 0.0


# pyright does not hold an assignment to another module's name against its
# declared type: mypy alone refuses these two.
Tarvel.time = ClockWithoutSleep()  # E: assignment [mypy]
Tarvel.Percentages = Kestrune  # E: assignment [mypy]
