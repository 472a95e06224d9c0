"""A clock that stands in for the ``time`` module during simulated runs.

Only ``sleep`` moves it forward, so a run that waits for hours completes in
moments.  Put one instance in the strategy module's place of ``time``, its
``datetime`` class in the place of ``datetime`` (so the run's date is the
clock's too), and hand the same instance to the simulated table::

    clock = VirtualClock(start=time.time())
    Kestrune.configure(clock=clock)
    with clock.standing_in(Tarvel):     # Tarvel.time, Tarvel.datetime
        Tarvel.Tarvel_Strategy(...)

Time is kept as a whole number of nanoseconds, so a long series of short
sleeps adds up exactly (a thousand sleeps of 0.01 s are exactly 10 s).
"""

import contextlib
import datetime as _datetime
import math
import numbers

_NS = 1_000_000_000

# A fixed default start keeps simulated runs reproducible from one day to
# the next (2023-11-14 22:13:20 UTC).
DEFAULT_START = 1_700_000_000.0


class VirtualClock:
    """``time()`` and ``sleep(seconds)`` over simulated time."""

    def __init__(self, start=DEFAULT_START):
        self._ns = _to_ns(start, "start")
        self._start_ns = self._ns
        self.sleep_count = 0
        self.datetime = _clock_datetime(self)

    def time(self):
        """Seconds since the epoch, as a float, like ``time.time()``."""
        return self._ns / _NS

    def monotonic(self):
        """Seconds since the clock was made."""
        return (self._ns - self._start_ns) / _NS

    def sleep(self, seconds):
        """Advance the clock by ``seconds``; returns at once.

        Like ``time.sleep``: a negative or NaN length is a ValueError, a
        non-number a TypeError, and zero returns without moving the clock.
        """
        if isinstance(seconds, bool) or not isinstance(seconds, numbers.Real):
            raise TypeError(
                f"sleep length must be a number, not {type(seconds).__name__}"
            )
        if math.isnan(seconds) or seconds < 0:
            raise ValueError("sleep length must be non-negative")
        if math.isinf(seconds):
            raise OverflowError("sleep length is too large")
        self._ns += round(seconds * _NS)
        self.sleep_count += 1

    @contextlib.contextmanager
    def standing_in(self, module):
        """This clock as ``module.time`` and its ``datetime`` class as
        ``module.datetime`` for the block; the module's own ones after it."""
        saved = module.time, module.datetime
        module.time, module.datetime = self, self.datetime
        try:
            yield self
        finally:
            module.time, module.datetime = saved

    @property
    def elapsed(self):
        """Seconds slept since the clock was made."""
        return (self._ns - self._start_ns) / _NS

    def __repr__(self):
        return f"VirtualClock(time={self.time():.6f}, elapsed={self.elapsed:.6f})"


def _clock_datetime(clock):
    """A ``datetime.datetime`` whose ``now``, ``today`` and ``utcnow`` read
    ``clock``; everything else, and every value it returns, is the real one."""

    class datetime(_datetime.datetime):
        @classmethod
        def now(cls, tz=None):
            return _datetime.datetime.fromtimestamp(clock.time(), tz)

        @classmethod
        def today(cls):
            return cls.now()

        @classmethod
        def utcnow(cls):
            return _datetime.datetime.fromtimestamp(clock.time(), _datetime.timezone.utc).replace(tzinfo=None)

    datetime.__qualname__ = "VirtualClock.datetime"
    return datetime


def _to_ns(value, what):
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{what} must be a number, not {type(value).__name__}")
    if not math.isfinite(value):
        raise ValueError(f"{what} must be finite")
    return round(value * _NS)
