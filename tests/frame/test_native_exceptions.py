"""A C++ exception other than the module's own that leaves a function's
body becomes an interpreter exception at the boundary, never a crash: a
failed C++ allocation a MemoryError, anything else a SystemError, each
with the function's traceback entry."""

import pytest

from tracebacks import traceback_names

probe = pytest.importorskip("_tarvel_probe")


@pytest.mark.parametrize("kind, error, message", [
    ("bad_alloc", MemoryError, ""),
    ("other", SystemError, "unexpected C++ exception"),
])
def test_a_native_exception_becomes_the_interpreter_s(kind, error, message):
    with pytest.raises(error) as raised:
        probe.native_throw(kind)
    assert type(raised.value) is error and str(raised.value) == message
    assert traceback_names(raised.value).count("_tarvel_probe.native_throw") == 1
