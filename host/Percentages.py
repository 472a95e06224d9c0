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

``spins()`` counts the numbers the wheel has handed out since it was
seeded, and ``watch(callback)`` has ``callback(spins)`` called each time the
wheel draws a new block (about every 56,000 numbers): a progress bar for a
long estimate, at no cost per number.  The callback runs as Python code, so
it is also where Ctrl-C reaches an estimate that runs in C; whatever it
raises ends the estimate, and the wheel is then used up until the next
``seed``.
"""

import itertools
import random

POCKETS = 37
_BLOCK = 1 << 16
_KEEP = 256 - 256 % POCKETS                      # 222: whole rounds of 37
_TO_POCKET = bytes(b % POCKETS if b < _KEEP else 0 for b in range(256))
_DROP = bytes(range(_KEEP, 256))

_watcher = None


class _Blocks:
    """The wheel's source of blocks, which knows how many numbers the blocks
    before the current one held."""

    def __init__(self, rng):
        self.rng = rng
        self.before = 0
        self.current = iter(b"")
        self.size = 0

    def __call__(self, size):
        self.before += self.size
        self.current, self.size = iter(b""), 0
        if _watcher is not None:
            _watcher(self.before)
        numbers = self.rng.randbytes(size).translate(_TO_POCKET, _DROP)
        self.current, self.size = iter(numbers), len(numbers)
        return self.current

    def handed_out(self):
        return self.before + self.size - self.current.__length_hint__()


def _wheel(rng):
    global _blocks
    _blocks = _Blocks(rng)
    return itertools.chain.from_iterable(map(_blocks, itertools.repeat(_BLOCK))).__next__


def seed(n=None):
    """Restart the wheel; the same ``n`` gives the same numbers."""
    global spin_wheel
    spin_wheel = _wheel(random.Random(n))


def spins():
    """How many numbers the wheel has handed out since it was (re)seeded."""
    return _blocks.handed_out()


def watch(callback):
    """Call ``callback(spins)`` each time the wheel draws a block of numbers,
    with the count handed out until then; None stops it. Returns the
    callback it replaces."""
    global _watcher
    previous, _watcher = _watcher, callback
    return previous


_blocks = None
spin_wheel = _wheel(random.Random())
