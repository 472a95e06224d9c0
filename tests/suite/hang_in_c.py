"""A test that hangs inside C holding the GIL, with a second thread waiting
beside it. Not collected by the suite: test_watchdog.py runs it in a pytest
of its own and expects the watchdog to end that run."""

import threading

import _tarvel_probe


def test_a_call_that_never_returns_to_the_interpreter():
    released = threading.Event()

    def bystander():
        released.wait()

    threading.Thread(target=bystander, daemon=True).start()
    _tarvel_probe.spin_forever()
