"""The host's table services: only the chip list that the optimal base unit
asks for."""

CHIPS = [1, 2.5, 5, 25, 100]


def get_base_units(casino, table, currency):
    return list(CHIPS)
