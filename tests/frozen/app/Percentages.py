"""The host's wheel, seeded: every process draws the same spins, so a
frozen and an unfrozen run of the application give the same estimates."""

import random

SEED = 1913
_wheel = random.Random(SEED)
drawn = 0


def spin_wheel():
    global drawn
    drawn += 1
    return _wheel.randrange(37)
