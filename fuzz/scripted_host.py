"""A host whose every answer comes from the fuzzer's bytes, for the bet
selection and the live run.

The answers are decoded once into a script (recipes per host operation);
the module and the rendering each get a host of their own made from it,
with fresh objects, and each host keeps a log of the calls made on it:
the operation and the notation of its arguments at the moment of the call
(the lists a run hands out change afterwards). The call at a drawn
position raises HostLimit, which bounds every run and puts the fault at
any point of it.
"""

import builtins
import contextlib
import types

from harness import shape
from recording_host import FakeModule, FakeWindow, Recorder
from scripted_run import RecordingClock, RecordingDatetime
from values import any_recipe, make, scalar_recipe

class HostLimit(Exception):
    """Raised by the scripted host at its drawn call."""


class ShapeRecorder(Recorder):
    """A Recorder that logs what each call was given, not the objects."""

    def record(self, name, args, kwargs):
        self.calls.append((name, shape(tuple(args)), shape(dict(kwargs))))
        if self._fail_at is not None and len(self.calls) - 1 == self._fail_at:
            raise self.failure
        pending, then, call = self._answers.get(name, (None, None, None))
        if call is not None:
            return call(*args, **kwargs)
        if pending:
            return make(pending.pop(0))
        return None if then is None else make(then)

    def script(self, name, recipes, then):
        self._answers[name] = (list(recipes), then, None)

    def answer_with(self, name, call):
        """`call(*args)` gives the answers of `name` from now on."""
        self._answers[name] = (None, None, call)


def truth_recipe(fdp):
    """A truth value: a bool mostly, now and then any value."""
    if fdp.ConsumeIntInRange(0, 9) != 9:
        return ("bool", fdp.ConsumeIntInRange(0, 1) == 1)
    return scalar_recipe(fdp, dozen_weight=2)


def number_recipe(fdp):
    """A winning number read off the table."""
    if fdp.ConsumeIntInRange(0, 7) != 7:
        return ("int", fdp.ConsumeIntInRange(0, 37))
    return scalar_recipe(fdp, dozen_weight=0)


def tape(fdp, draw, longest):
    """Answers for the first calls of one operation, then one for the rest."""
    return [draw(fdp) for _ in range(fdp.ConsumeIntInRange(0, longest))], draw(fdp)


class Script:
    """What the host answers, decoded from the fuzzer's bytes. (An input
    that runs out reads zeros: the zero choices are the sensible ones.)"""

    def __init__(self, fdp, operations, fail_limit, bound=None):
        """A fault at a call up to `fail_limit`; or, now and then, only at
        `bound`, which a run's own end usually comes before."""
        self.tapes = {name: tape(fdp, draw, longest) for name, (draw, longest) in operations.items()}
        self.fail_at = fail_limit - fdp.ConsumeIntInRange(0, fail_limit)
        if bound is not None and fdp.ConsumeIntInRange(0, 3) == 0:
            self.fail_at = bound

    def recorder(self):
        recorder = ShapeRecorder().fail_at(self.fail_at, HostLimit("the scripted host ended"))
        for name, (recipes, then) in self.tapes.items():
            recorder.script(name, recipes, then)
        return recorder


def host_modules(recorder):
    """Kestrune, time, Live_Graph (its window's methods in the log too),
    pyautogui, datetime and print, all recording into `recorder`."""

    def make_window(*args):
        recorder.record("Live_Graph.LiveGraph", args, {})
        return FakeWindow(recorder)

    return types.SimpleNamespace(
        Kestrune=FakeModule(recorder, "Kestrune"), time=RecordingClock(recorder),
        Live_Graph=FakeModule(recorder, "Live_Graph", LiveGraph=make_window),
        pyautogui=FakeModule(recorder, "pyautogui"), datetime=RecordingDatetime(recorder),
        print=lambda *args, **kwargs: recorder.record("print", args, kwargs))


@contextlib.contextmanager
def on_module(module, host, extra=()):
    """The host's modules put on `module` (and print on builtins) for the
    duration; `extra` names more attributes of `host` to put there."""
    names = ["Kestrune", "time", "Live_Graph", "pyautogui", "datetime", *extra]
    absent = object()
    saved = {name: vars(module).get(name, absent) for name in names}
    saved_print = builtins.print
    for name in names:
        setattr(module, name, getattr(host, name))
    builtins.print = host.print
    try:
        yield
    finally:
        for name, value in saved.items():
            if value is absent:
                delattr(module, name)
            else:
                setattr(module, name, value)
        builtins.print = saved_print


def draw_any(fdp):
    return any_recipe(fdp)
