"""The simulated wheel used by the strategy's estimators.

``spin_wheel()`` gives one winning number of a fair single-zero wheel, 0 to
36.  The estimators call it millions of times, so it is the ``__next__`` of
a C-level iterator over blocks of random bytes: each byte below 222 (six
times 37) becomes its remainder by 37, the rest are dropped, which keeps
every pocket equally likely.  One call costs about as much as a list index,
several times less than ``random.randrange(37)``.

``seed(n)`` restarts the wheel on a reproducible sequence.  It binds a new
``spin_wheel``, so call it as ``Percentages.spin_wheel()`` rather than
keeping the function from before.
"""

import itertools
import random

POCKETS = 37
_BLOCK = 1 << 16
_KEEP = 256 - 256 % POCKETS                      # 222: whole rounds of 37
_TO_POCKET = bytes(b % POCKETS if b < _KEEP else 0 for b in range(256))
_DROP = bytes(range(_KEEP, 256))


def _wheel(rng):
    def block(size):
        return rng.randbytes(size).translate(_TO_POCKET, _DROP)

    return itertools.chain.from_iterable(map(block, itertools.repeat(_BLOCK))).__next__


def seed(n=None):
    """Restart the wheel; the same ``n`` gives the same numbers."""
    global spin_wheel
    spin_wheel = _wheel(random.Random(n))


spin_wheel = _wheel(random.Random())
