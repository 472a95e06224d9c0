"""The check that a second interpreter of the process is refused a module,
as a script for a fresh interpreter (conftest's run_python)."""

_SECOND_INTERPRETER_REFUSED = """
    import _xxsubinterpreters as interpreters
    {before}
    interpreter = interpreters.create()
    try:
        interpreters.run_string(interpreter, {code!r})
    except interpreters.RunFailedError as error:
        message = str(error)
    else:
        raise AssertionError("the second interpreter must be refused")
    assert "ImportError" in message and (
        "Interpreter change detected - this module can only be loaded into one interpreter per process."
        in message), message
"""


def second_interpreter_refused(code, before=""):
    """The script: `before` in the main interpreter (its further lines
    indented by four spaces), then `code`, which imports the module, in a
    new one, which must fail with the frame's ImportError."""
    return _SECOND_INTERPRETER_REFUSED.format(before=before, code=code)
