"""Recording fakes of the host's modules, for exact call traces.

Every call made on a fake module is appended to one shared log as
(name, args, kwargs), in call order, across all fake modules; what a call
returns comes from a script. Unit tests put the fakes on the Tarvel module
(which looks its imports up at every call) and compare the log.
"""

from collections import deque


class HostFailure(Exception):
    """Raised by a fake at a chosen call (fault injection)."""


class Recorder:
    def __init__(self):
        self.calls = []
        self._answers = {}
        self._fail_at = None
        self.failure = None

    # -- scripting -------------------------------------------------------
    def answer(self, name, *values, then=None, call=None):
        """The next calls of `name` return `values` in turn, then `then`
        for ever; or `call(*args, **kwargs)` computes the answer."""
        self._answers[name] = (deque(values), then, call)
        return self

    def fail_at(self, index, failure=None):
        """Make the call with this 0-based position in the log raise."""
        self._fail_at = index
        self.failure = failure or HostFailure(f"host call {index} failed")
        return self

    # -- recording ---------------------------------------------------------
    def record(self, name, args, kwargs):
        self.calls.append((name, args, kwargs))
        if self._fail_at is not None and len(self.calls) - 1 == self._fail_at:
            raise self.failure
        pending, then, call = self._answers.get(name, (deque(), None, None))
        if call is not None:
            return call(*args, **kwargs)
        if pending:
            return pending.popleft()
        return then

    def names(self):
        return [name for name, _, _ in self.calls]

    def of(self, name):
        """The argument tuples of every call of `name`."""
        return [args for called, args, _ in self.calls if called == name]


class FakeModule:
    """A host module whose every attribute is a recording function."""

    def __init__(self, recorder, module_name, **attributes):
        self._recorder = recorder
        self._module_name = module_name
        self.__dict__.update(attributes)

    def __getattr__(self, attribute):
        if attribute.startswith("__"):
            raise AttributeError(attribute)
        name = f"{self._module_name}.{attribute}"
        recorder = self._recorder

        def operation(*args, **kwargs):
            return recorder.record(name, args, kwargs)

        operation.__name__ = attribute
        return operation


class FakeClock(FakeModule):
    """`time` for the strategy: sleeps are recorded and advance the clock."""

    def __init__(self, recorder, start=1_000_000.0):
        super().__init__(recorder, "time")
        self.now = start

    def time(self):
        return self.now

    def sleep(self, seconds):
        self._recorder.record("time.sleep", (seconds,), {})
        self.now += seconds


class FakeWindow:
    """The statistics window; its method calls go to the shared log."""

    def __init__(self, recorder, *args):
        self._recorder = recorder
        self.args = args

    def update_graph(self, *args):
        return self._recorder.record("window.update_graph", args, {})

    def keep_alive(self, *args):
        return self._recorder.record("window.keep_alive", args, {})

    def run(self, *args):
        return self._recorder.record("window.run", args, {})


def install_fakes(monkeypatch, tarvel, recorder, screen=(1920, 1080)):
    """Puts fakes of Kestrune, time, Live_Graph and pyautogui on the module;
    returns the fakes by name."""
    kestrune = FakeModule(recorder, "Kestrune")
    clock = FakeClock(recorder)

    def make_window(*args):
        recorder.record("Live_Graph.LiveGraph", args, {})
        return FakeWindow(recorder, *args)

    live_graph = FakeModule(recorder, "Live_Graph", LiveGraph=make_window)
    screen_library = FakeModule(recorder, "pyautogui")
    if "pyautogui.size" not in recorder._answers:
        recorder.answer("pyautogui.size", then=screen)
    for name, fake in (("Kestrune", kestrune), ("time", clock),
                       ("Live_Graph", live_graph), ("pyautogui", screen_library)):
        monkeypatch.setattr(tarvel, name, fake)
    return {"Kestrune": kestrune, "time": clock, "Live_Graph": live_graph, "pyautogui": screen_library}
