"""Allocation-failure sweeps: a call made again and again with the
interpreter's allocator failing at its k-th allocation (alone, or from the
k-th on), for every k the call reaches.

_testcapi.set_nomemory(start, stop) makes the allocations numbered start + 1
to stop fail (stop 0: all from start + 1 on), counted from the call that
sets it, in all three allocator domains; remove_mem_hooks() ends it. The
harness allocates nothing between the two (see attempt()), so every
failure lands in the call. Whether the fault was reached at all is told
by a probe: allocations made after the call, still under the fault; the
first k whose fault only the probe reaches ends the sweep.

Each point is held to: the exact answer of the unfaulted call, or a
MemoryError; never a SystemError of the module's code nor its "unexpected
C++ exception"; an error of another type only where CPython's own code
raised it under the fault (the innermost traceback entry is a file of the
standard library, or CPython's own message for a lock its io could not
allocate); then the same call unfaulted gives the same answer again, the
arguments' reference counts are as before, and the case's own check of
what it left (files, printed lines) passes.

"From k on" is a run of RUN_OF_FAILURES failing allocations, not an
endless one: CPython 3.12's exception unwinding, entering a handler that
needs the frame's instruction offset as an int (an offset above 256, a long
function such as posixpath's realpath), goes back to unwinding when that
int cannot be allocated, and so spins for as long as allocations fail. At
the end of the run it goes on; a point whose probe found the failures
over, below the call's allocation count (measured by the "alone" sweep),
is such a point, counted apart (`ran_out`).

CPython 3.12's MAKE_FUNCTION releases the code object a second time when
the function object cannot be allocated (python/cpython#122752), which
frees it while still in use and crashes the interpreter later: no Python
code that the call runs (the host's fakes, the standard library) may make
a function, which the sweep checks on the unfaulted call first.
"""

import collections
import dis
import gc
import itertools
import sys
import sysconfig
import threading
from dataclasses import dataclass, field
from pathlib import Path

try:
    import _testcapi
except ImportError:     # the Windows embeddable interpreter has no test modules
    _testcapi = None

from refcounts import changed_counts, counts

NO_TESTCAPI = ("this interpreter has no _testcapi (the Windows embeddable build has none), "
               "which is what makes the allocator fail on purpose")

ALONE = "alone"         # only the k-th allocation fails
FROM_K_ON = "from k on"  # every allocation from the k-th on fails
RUN_OF_FAILURES = 100_000  # "every": far more than a call here makes after its fault

# Where the standard library's Python code lives: a traceback whose innermost
# entry is there shows an error of CPython's own code (os.environ.get, json,
# io's Python layer), raised because an allocation inside it failed.
_STDLIB = tuple(str(Path(sysconfig.get_paths()[key]).resolve()) for key in ("stdlib", "platstdlib"))
# CPython's C code raises these (not MemoryError) when an allocation fails,
# with no traceback entry of its own: the io module's buffered objects.
CPYTHON_MESSAGES = {
    (RuntimeError, "can't allocate read lock"),
    (RuntimeError, "can't allocate write lock"),
}


def attempt(function, args, start, stop, probes, slots):
    """function(*args) with the fault set; slots[0] gets the answer,
    slots[1] the exception, slots[2] True when the probe after the call met
    the fault: a call that returned did not meet it; a call "from k on"
    after which the probe did not meet it ran to the end of the run of
    failures.

    Nothing here allocates while the fault is set: a call with a tuple of
    positional arguments passes them on as they are, storing into a list
    slot allocates nothing, a Python frame lives on the thread's frame
    stack (the arena allocator, not hooked), and this frame's frame object
    is made before the fault. When the call raises, the interpreter still
    makes this frame's traceback entry: if that allocation fails, the
    exception caught is a MemoryError with no traceback whose __context__
    is what the call raised (see what_left). The probe is `probes`
    allocations.
    """
    sys._getframe()
    _testcapi.set_nomemory(start, stop)
    try:
        slots[0] = function(*args)
    except BaseException as error:      # noqa: B036 - the call's outcome, whatever it is
        slots[1] = error
    try:
        allocate(probes)
    except MemoryError:
        _testcapi.remove_mem_hooks()
        slots[2] = True
        return
    _testcapi.remove_mem_hooks()


def allocate(count):
    """At least `count` allocations (the iterators, then `count` objects, each
    freed at once), so that a fault the call did not reach is met here. A
    deque of maxlen 0 only consumes: it allocates no block of its own."""
    collections.deque(map(object.__new__, itertools.repeat(object, count)), maxlen=0)


def what_left(error):
    """The exception that left the call: a MemoryError without traceback
    came from the harness's own traceback entry (see attempt); the call's
    exception is its context."""
    if type(error) is MemoryError and error.__traceback__ is None and error.__context__ not in (None, error):
        return error.__context__
    return error


def chain(error):
    """The exception and its contexts and causes, each once."""
    seen, pending = [], [error]
    while pending:
        current = pending.pop()
        if current is None or any(current is known for known in seen):
            continue
        seen.append(current)
        pending += [current.__context__, current.__cause__]
    return seen


def innermost_file(error):
    entry = error.__traceback__
    if entry is None:
        return None
    while entry.tb_next is not None:
        entry = entry.tb_next
    return entry.tb_frame.f_code.co_filename


def from_cpython(error):
    """Whether CPython's own code raised `error`: its innermost traceback
    entry is a file of the standard library (or a frozen module of it), or
    it is one of CPython's C-level messages."""
    if (type(error), str(error)) in CPYTHON_MESSAGES:
        return True
    file = innermost_file(error)
    if file is None:
        return False
    if file.startswith("<frozen "):
        return True
    return str(Path(file).resolve()).startswith(_STDLIB)


def exactly(answer):
    """What an answer is compared by: its type and its repr, to the bit for
    floats, element by element for the tuples and lists the module answers."""
    return type(answer), repr(answer)


@dataclass
class Call:
    """One representative call of an entry point.

    `function(*args)` is the call; `arguments` (label -> object) are the
    objects whose reference counts must come back; `reset()` runs before
    every attempt (a fresh host script, the file's original bytes);
    `left(outcome)` checks what the attempt left behind (outcome: "answered"
    or the exception) and returns a problem's text or None, and may set
    `kind` (what it saw, counted in the figures); `close()` ends the case.
    """

    function: object
    args: tuple
    arguments: dict = field(default_factory=dict)
    reset: object = lambda: None
    left: object = lambda outcome: None
    close: object = lambda: None
    mode: str = ""                  # the sweep's, while it runs
    point: int = 0                  # the k of the point being checked
    ran_out: bool = False           # whether its run of failures ended before the call did
    kind: str = None                # what `left` saw, for the figures


@dataclass
class Sweep:
    entry: str                        # "Tarvel.get_dozen": the module's traceback entry
    mode: str
    points: int = 0                   # fault points the call reached
    answered: int = 0                 # ... of which it absorbed and answered exactly
    ran_out: int = 0                  # ... whose run of failures ended before the call did
    memory_errors: int = 0
    cpython: dict = field(default_factory=dict)   # "Type: message" -> times
    kinds: dict = field(default_factory=dict)     # what the case's check saw (Call.kind) -> times
    problems: list = field(default_factory=list)
    end: int = 0

    def summary(self):
        parts = [f"{self.points} points: {self.answered} answered, {self.memory_errors} MemoryError"]
        if self.ran_out:
            parts.append(f"{self.ran_out} of them after the run of failures ran out in CPython's unwinding")
        if self.kinds:
            parts.append(", ".join(f"{n} {kind}" for kind, n in sorted(self.kinds.items())))
        if self.cpython:
            parts.append("CPython's own: " + ", ".join(f"{text} x{n}" for text, n in sorted(self.cpython.items())))
        return "; ".join(parts)


def makes_functions(code):
    return any(instruction.opname == "MAKE_FUNCTION" for instruction in dis.get_instructions(code))


def code_making_functions(call):
    """The Python functions the unfaulted call runs that make functions
    (def, lambda, a closure, a generator expression), as "file:line name"."""
    ran = set()

    def profile(frame, event, argument):
        if event == "call":
            ran.add(frame.f_code)

    call.reset()
    previous = sys.getprofile()
    sys.setprofile(profile)
    try:
        call.function(*call.args)
    finally:
        sys.setprofile(previous)
    return sorted(f"{code.co_filename}:{code.co_firstlineno} {code.co_qualname}"
                  for code in ran if makes_functions(code))


def run_once(call, start, stop, probes):
    call.reset()
    slots = [None, None, None]
    attempt(call.function, call.args, start, stop, probes, slots)
    return slots


def check_problems(sweep, call, k, slots, expected, count=None):
    """Checks one point's outcome; whether the call reached its fault.
    `count`, the call's allocations, tells a call that ended before its
    fault from one whose run of failures ended first."""
    at = f"{sweep.entry}, allocation {k + 1} failing {sweep.mode}"
    answer, error, met_after = slots
    if sweep.mode == ALONE:
        # A call that answered and left its fault to the probe ended before it.
        reached, ran_out = not (error is None and met_after), False
    else:
        # The probe meets the run of failures unless the call ended before
        # it began or after it ended; only the count tells the two apart
        # for a call that answered.
        reached = error is not None or (count is not None and k < count)
        ran_out = reached and not met_after
    if not reached:
        return False
    call.ran_out = ran_out
    sweep.ran_out += ran_out
    if error is None:
        sweep.points += 1
        if exactly(answer) != expected:
            sweep.problems.append(f"{at}: answered {answer!r} instead of the unfaulted answer")
        else:
            sweep.answered += 1
        outcome = "answered"
    else:
        sweep.points += 1
        left = what_left(error)
        outcome = left
        for link in chain(left):
            own = innermost_file(link) is None or not from_cpython(link)
            if isinstance(link, SystemError) and own:
                sweep.problems.append(f"{at}: SystemError {link} (innermost entry {innermost_file(link)})")
        if type(left) is MemoryError:
            sweep.memory_errors += 1
        elif from_cpython(left):
            text = f"{type(left).__name__}: {left}"
            sweep.cpython[text] = sweep.cpython.get(text, 0) + 1
        else:
            sweep.problems.append(f"{at}: {type(left).__name__}: {left} (innermost entry {innermost_file(left)})")
    call.kind = None
    reported = call.left(outcome)
    if reported:
        sweep.problems.append(f"{at}: {reported}")
    if call.kind:
        sweep.kinds[call.kind] = sweep.kinds.get(call.kind, 0) + 1
    return True


def release(slots):
    """Lets go of what an attempt's exception holds (its frames hold the
    arguments); the interpreter's last-resort MemoryError is one object for
    the process, so what it was given to hold must be taken back."""
    error = slots[1]
    for link in chain(error) if error is not None else ():
        link.__traceback__ = None
        link.__context__ = None
        link.__cause__ = None
    slots[:] = [None, None, None]


def live_blocks():
    """The interpreter's live blocks, less those only its caches hold: the
    method cache of the types keeps a reference to every attribute name it
    caches (4096 entries), and a call made under faults looks attributes up
    by names it made afresh, so that the cache holds on to some of them
    until other names take their entries; a collection frees the free
    lists."""
    sys._clear_type_cache()
    gc.collect()
    return sys.getallocatedblocks()


def sweep_point(result, call, k, expected, count=None):
    """Fault point k of the sweep; whether the call reached its fault."""
    before = counts(call.arguments)
    call.point = k
    mode = result.mode
    if mode == FROM_K_ON:
        slots = run_once(call, k, k + RUN_OF_FAILURES, 1)
    else:
        slots = run_once(call, k, k + 1, k + 1)
    reached = check_problems(result, call, k, slots, expected, count)
    release(slots)
    call.reset()
    again = exactly(call.function(*call.args))
    if again != expected:
        result.problems.append(f"{result.entry}, after allocation {k + 1} failed {mode}: "
                               f"the next call answered {again[1]} instead of {expected[1]}")
    changed = changed_counts(call.arguments, before)
    if changed:
        result.problems.append(f"{result.entry}, allocation {k + 1} failing {mode}: "
                               f"argument reference counts moved: {changed}")
    return reached


def sweep(call, entry, mode, stride=1, limit=200_000, count=None, into=None):
    """Makes allocation k + 1 of the call fail (alone, or from it on), for
    k = 0, stride, 2 * stride, ... until the call no longer reaches its
    fault (`count`: the call's allocations, from the "alone" sweep).
    Returns the Sweep (or `into`, a Sweep of the same call and mode, which
    it adds to) with its figures and problems; `end` is the first k the
    call no longer reached."""
    result = into or Sweep(entry, mode)
    call.mode = mode
    assert threading.active_count() == 1, (
        "another thread would take allocations from the count: " + repr(threading.enumerate()))
    making = code_making_functions(call)
    if making:
        result.problems.append(f"{entry}: the call runs Python code that makes functions, which CPython 3.12 "
                               f"cannot survive under a failed allocation: {making}")
        return result
    call.reset()
    expected = exactly(call.function(*call.args))
    enabled = gc.isenabled()
    gc.disable()    # a collection started by the call's allocations would move its count
    try:
        for k in range(0, limit, stride):
            if not sweep_point(result, call, k, expected, count) or len(result.problems) > 20:
                result.end = k
                break
        else:
            result.problems.append(f"{entry}: still reaching its fault after {limit} allocations")
    finally:
        if enabled:
            gc.enable()
    return result


def repeated_sweeps_growth(call, first, second, stride=1):
    """The live blocks that sweeping the call again as `first` and `second`
    (its "alone" and "from k on" sweeps) leaves: none, unless something
    leaks. The first sweeps made what a first fault makes once (interned
    names, the figures' keys), and the repeat adds to their Sweeps."""
    counters = heap_ints(first, second)
    blocks = live_blocks()
    sweep(call, first.entry, first.mode, stride, into=first)
    sweep(call, second.entry, second.mode, stride, count=first.end, into=second)
    # Less the block of the int `blocks`, and those of the counters that
    # have grown past the interpreter's cached small ints.
    return live_blocks() - blocks - 1 - (heap_ints(first, second) - counters)


def heap_ints(*sweeps):
    """How many of the Sweeps' counts are ints of a block of their own (the
    interpreter keeps -5 to 256 for ever)."""
    values = [value for result in sweeps for value in (result.points, result.answered, result.ran_out,
                                                       result.memory_errors, result.end, *result.cpython.values(),
                                                       *result.kinds.values())]
    return sum(1 for value in values if not -5 <= value <= 256)
