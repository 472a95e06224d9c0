"""A program whose main thread ends while a daemon thread is inside one call
of the modules, or of their plain-Python rendering.

    python exit_mid_call.py ENTRY SIDE WAIT

ENTRY: simulator, percentage, live_run or installer; SIDE: module (Tarvel,
Add_strategy_Tarvel) or plain (the rendering the tests compare with); WAIT:
how the host stand-in that the call reaches holds the thread once it has
told the main thread to end: `sleeps` (time.sleep in a loop: the thread asks
for the interpreter back after each nap) or `spins` (a Python loop, which the
interpreter makes hand the GIL over).

The stand-ins are Python code, so the main thread gets the GIL while the
call runs. Whatever the call prints up to that point, and the main thread's
last line, is the output; a plain module exits with status 0.
"""

import builtins
import contextlib
import io
import random
import sys
import tempfile
import threading
import time
import types
from pathlib import Path

TESTS = Path(__file__).resolve().parents[1]
sys.path[:0] = [str(TESTS), str(TESTS / "hardening"), str(TESTS / "plain")]

from recording_host import FakeClock, FakeModule, Recorder  # noqa: E402

# The stand-in's call at which the thread stalls: far enough in that the call
# holds references, a live run has printed a few histories and an estimate
# has played several runs.
STALL_AT = {"simulator": 2_000, "percentage": 20_000, "live_run": 6, "installer": 1}

stalled = threading.Event()


def stall(wait):
    stalled.set()
    if wait == "sleeps":
        while True:
            time.sleep(0.001)
    while True:
        pass


def stalling(wait, at, answer):
    """A stand-in that answers `answer()` until its call `at`, then stalls."""
    calls = 0

    def stand_in(*args, **kwargs):
        nonlocal calls
        calls += 1
        if calls == at:
            stall(wait)
        return answer()

    return stand_in


def estimate(entry, side, wait):
    wheel = random.Random(7)
    percentages = types.SimpleNamespace(spin_wheel=stalling(wait, STALL_AT[entry], lambda: wheel.randrange(37)))
    if side == "module":
        import Tarvel as target
    else:
        import reference_estimators as target
    target.Percentages = percentages
    if entry == "simulator":
        return target.Tarvel_Simulator, (1, 10**6, 10**8, 10**6)
    return target.Tarvel_Percentage, (2.5, 100, 25, 50, "player")


def live_run(side, wait):
    recorder = Recorder()
    numbers = iter(random.Random(7).choices(range(37), k=100))
    recorder.answer("Kestrune.max_bets", then=(50, 100, 150, 200, 300, 500, 500, 1000))
    recorder.answer("Kestrune.is_light", then=False)
    recorder.answer("Kestrune.can_I_bet", then=True)
    recorder.answer("Kestrune.bet_time_closed", then=True)
    recorder.answer("Kestrune.result_check", call=stalling(wait, STALL_AT["live_run"], lambda: next(numbers)))
    recorder.answer("Kestrune.optimize_bet_placement", then="Old way")
    recorder.answer("Kestrune.find_best_combination", call=lambda *args: {args[3]: 1})
    recorder.answer("pyautogui.size", then=(1920, 1080))
    host = {"Kestrune": FakeModule(recorder, "Kestrune"), "time": FakeClock(recorder),
            "pyautogui": FakeModule(recorder, "pyautogui"), "Live_Graph": FakeModule(recorder, "Live_Graph")}
    arguments = ("Orvane Casino", "Lightning Roulette", "USD", 5, 100, 50, 50, [0, 0, "FTW"],
                 "player@example.com", "host-7", False)
    if side == "module":
        import Tarvel
        for name, fake in host.items():
            setattr(Tarvel, name, fake)
        return Tarvel.Tarvel_Strategy, arguments
    import reference
    return reference.live_run, (types.SimpleNamespace(print=print, **host), *arguments)


def installer(side, wait):
    folder = Path(tempfile.mkdtemp())
    page = folder / "index.html"
    page.write_text("<body>\n</body>\n", encoding="utf-8")
    interpreter_open = builtins.open
    # The page's opening stalls; the interpreter's own reads (imports) go on.
    builtins.open = lambda file, *args, **kwargs: (
        stall(wait) if file == str(page) else interpreter_open(file, *args, **kwargs))
    if side == "module":
        sys._MEIPASS = str(folder / "unpacked")   # nothing to patch at import
        with contextlib.redirect_stdout(io.StringIO()):
            import Add_strategy_Tarvel
        del sys._MEIPASS
        return Add_strategy_Tarvel.add_code_after_line, (str(page), "<p>Tarvel</p>", "<body>")
    import reference
    return reference.add_code_after_line, (str(page), "<p>Tarvel</p>", "<body>", print)


def main():
    entry, side, wait = sys.argv[1:]
    if entry in ("simulator", "percentage"):
        function, arguments = estimate(entry, side, wait)
    elif entry == "live_run":
        function, arguments = live_run(side, wait)
    else:
        function, arguments = installer(side, wait)
    threading.Thread(target=function, args=arguments, daemon=True).start()
    if not stalled.wait(timeout=120):
        sys.exit("the call never reached its stall")
    print("the main thread ends", flush=True)


if __name__ == "__main__":
    main()
