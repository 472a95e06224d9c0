"""The module's pure functions and estimators written as plain Python, as
their sources describe them: what Tarvel must answer, or raise, for any
input. Host modules come in as arguments, so that both sides meet the same
scripted ones."""


def get_dozen(result):
    if 1 <= result and result <= 12:
        return 1
    elif 13 <= result and result <= 24:
        return 2
    elif 25 <= result and result <= 36:
        return 3
    else:
        return 0


def last_two_hit(lst):
    collected = []
    for entry in reversed(lst):
        if entry == 0:
            continue
        if len(collected) == 2:
            break
        if not collected or entry != collected[-1]:
            collected.append(entry)
    return collected[::-1]


def last_two_losers(lst):
    for entry in reversed(lst):
        if entry != 0:
            losers = [1, 2, 3]
            losers.remove(entry)
            return losers
    return [1, 2, 3]


def two_and_last_one_hit(lst):
    found = [2]
    for entry in reversed(lst):
        if entry == 1 or entry == 3:
            found.append(entry)
            break
    return found


def two_and_last_one_non_hit(lst):
    found = [2]
    for entry in reversed(lst):
        if entry == 1:
            found.append(3)
            break
        elif entry == 3:
            found.append(1)
            break
    return found


def process_data(data):
    return data.get("pause"), data.get("mins"), data.get("options_Tarvel")


def refuse_stake(base_unit, bet_amount):
    raise ValueError(f"base_unit {base_unit!r} gives a stake per spin of {bet_amount!r}; it must be greater than 0")


def simulator(percentages, base_unit, initial_balance, goal, max_loss):
    balance = round(initial_balance, 2)
    bet_amount = round(2 * base_unit, 2)
    if not bet_amount > 0:
        refuse_stake(base_unit, bet_amount)
    while balance >= (initial_balance - max_loss) + bet_amount and balance < initial_balance + goal:
        staked = round(balance - bet_amount, 2)
        if staked == balance:    # no loss would ever reach the floor
            raise ValueError(f"base_unit {base_unit!r} gives a stake per spin of {bet_amount!r}, too small to move "
                             f"a balance near initial_balance {initial_balance!r}")
        balance = staked
        result = percentages.spin_wheel()
        dozen = get_dozen(result)
        if dozen == 1 or dozen == 2:
            balance = round(balance + 3 * bet_amount / 2, 2)
    return "yes" if balance >= initial_balance + goal else "no"


def percentage(percentages, base_unit, initial_balance, goal, max_loss, username, already_checked=False,
               printed=None):
    if not already_checked:
        printed.append("Please wait while calculating the probability ...")
    result = 0
    repetition = 10000
    for _ in range(repetition):
        if simulator(percentages, base_unit, initial_balance, goal, max_loss) == "yes":
            result += 1
    return result * 100 / repetition


def optimal_base_unit(percentages, kestrune, casino, table, currency, initial_balance, goal, max_loss, username,
                      printed):
    printed.append("Please wait while calculating the optimal base unit ...")
    found = []
    base_units = kestrune.get_base_units(casino, table, currency)
    for base_unit in base_units:
        if (base_unit <= goal and base_unit <= initial_balance and base_unit <= max_loss
                and round(2 * base_unit, 2) > 0):
            found.append(percentage(percentages, base_unit, initial_balance, goal, max_loss, username, True))
        else:
            found.append(0.0)
    max_percentage = max(found)
    index = found.index(max_percentage)
    return (base_units[index], max_percentage)
