"""The estimators as a host developer would write them in plain Python.

The benchmark's baseline, and the oracle that the property tests hold the
Tarvel module against: the same names, looked up at the same moments, the
same arithmetic in the same order. Like Tarvel, it draws its spins from the
``Percentages`` and ``Kestrune`` bound in its namespace, so a test or the
benchmark replaces those attributes to feed both the same spins.
"""

import Kestrune
import Percentages
from module_texts import BASE_UNIT_NOTICE, PROBABILITY_NOTICE

REPETITION = 10000


def get_dozen(result):
    if 1 <= result and result <= 12:
        return 1
    elif 13 <= result and result <= 24:
        return 2
    elif 25 <= result and result <= 36:
        return 3
    else:
        return 0


def Tarvel_Simulator(base_unit, initial_balance, goal, max_loss):
    balance = round(initial_balance, 2)
    bet_amount = round(2 * base_unit, 2)
    if not bet_amount > 0:
        raise ValueError(f"base_unit {base_unit!r} gives a stake per spin of {bet_amount!r}; "
                         "it must be greater than 0")
    while balance >= (initial_balance - max_loss) + bet_amount and balance < initial_balance + goal:
        staked = round(balance - bet_amount, 2)
        if staked == balance:    # no loss would ever reach the floor
            raise ValueError(f"base_unit {base_unit!r} gives a stake per spin of {bet_amount!r}, too small to move "
                             f"a balance near initial_balance {initial_balance!r}")
        balance = staked
        result = Percentages.spin_wheel()
        dozen = get_dozen(result)
        if dozen == 1 or dozen == 2:
            balance = round(balance + 3 * bet_amount / 2, 2)
    if balance >= initial_balance + goal:
        return "yes"
    return "no"


def Tarvel_Percentage(base_unit, initial_balance, goal, max_loss, username, already_checked=False):
    if not already_checked:
        print(PROBABILITY_NOTICE)
    result = 0
    repetition = REPETITION
    for _ in range(repetition):
        if Tarvel_Simulator(base_unit, initial_balance, goal, max_loss) == "yes":
            result += 1
    return result * 100 / repetition


def Tarvel_Optimal_Base_Unit(casino, table, currency, initial_balance, goal, max_loss, username):
    print(BASE_UNIT_NOTICE)
    percentages = []
    base_units = Kestrune.get_base_units(casino, table, currency)
    for base_unit in base_units:
        if (base_unit <= goal and base_unit <= initial_balance and base_unit <= max_loss
                and round(2 * base_unit, 2) > 0):
            percentages.append(Tarvel_Percentage(base_unit, initial_balance, goal, max_loss, username, True))
        else:
            percentages.append(0.0)
    max_percentage = max(percentages)
    index = percentages.index(max_percentage)
    return (base_units[index], max_percentage)
