"""The create and exec steps as a loader of the host's own may drive them
(_imp.create_dynamic, _imp.exec_dynamic, importlib.util.module_from_spec):
hand-made specs, the builtins of the calling frame, a body that fails once
the exec step has entered the module in sys.modules, and odd entries of the
namespaces the steps read. Each case runs in a fresh interpreter: a module
executes once per process."""

import textwrap

import pytest

from module_texts import INSTALLER_ERROR_START, installer_error

# The installer's body is the one to drive: it imports only os and sys, and
# on an empty unpack folder each of its four steps reports a missing file.
INSTALLER = "Add_strategy_Tarvel"

PREAMBLE = f"""
import _imp, importlib.util, sys, traceback
sys._MEIPASS = {{unpack!r}}
found = importlib.util.find_spec("{INSTALLER}")

def entries(error):
    return [frame.name for frame in traceback.extract_tb(error.__traceback__)]

# The exec step raises `kind`, with the module's own traceback entry.
def exec_step_fails(module, kind):
    try:
        _imp.exec_dynamic(module)
    except kind as error:
        assert "init {INSTALLER}" in entries(error), entries(error)
    else:
        raise AssertionError("the exec step must fail")
"""


@pytest.fixture
def run_installer_steps(run_python, tmp_path):
    """Runs `code` after PREAMBLE, with an empty unpack folder."""
    unpack = tmp_path / "unpack"
    unpack.mkdir()

    def run(*parts):
        return run_python(PREAMBLE.format(unpack=str(unpack)) + "".join(map(textwrap.dedent, parts)))
    return run


def test_the_create_step_copies_what_the_spec_has(run_installer_steps):
    # The creates come before any exec, so each makes a new module; the
    # module starts with the attributes every new module has.
    run_installer_steps("""
        class Spec:
            def __init__(self, **attributes):
                self.__dict__.update(attributes)

        class ParentRaises(Spec):
            @property
            def parent(self):
                raise ValueError("no parent here")

        origin = found.origin
        cases = [
            (Spec(name=found.name, origin=origin),
             {"__loader__": None, "__package__": None}),
            (Spec(name=found.name, origin=origin, loader=None, parent=None, submodule_search_locations=None),
             {"__loader__": None, "__package__": None}),
            (Spec(name=found.name, origin=origin, loader=found.loader, parent="pkg", submodule_search_locations=[]),
             {"__loader__": found.loader, "__package__": "pkg", "__path__": []}),
        ]
        for spec, expected in cases:
            module = _imp.create_dynamic(spec)
            expected = dict(expected, __name__=found.name, __doc__=None, __spec__=None, __file__=origin)
            assert vars(module) == expected, (vars(spec), vars(module))
        try:
            _imp.create_dynamic(ParentRaises(name=found.name, origin=origin))
        except ValueError as error:
            assert str(error) == "no parent here", error
        else:
            raise AssertionError("the ValueError of parent must leave the create step")
    """)


STAND_IN_BUILTINS = {
    # Values of every kind the search for the builtins module passes over: no
    # function, a static method (no self), a bound method (a list as self), a
    # function of another module.
    "a dict of no module": """
        import math
        stand_in = {"print": reports.append, "open": open, "limit": 3,
                    "maketrans": str.maketrans, "push": [].append, "sqrt": math.sqrt}
    """,
    # A function whose self is the stand-in makes it the builtins module;
    # made from the table entry of len, as only C code can make one.
    "a module made without a definition": """
        import builtins, ctypes, types
        stand_in = types.ModuleType("builtins_stand_in")
        vars(stand_in).update(vars(builtins))
        stand_in.print = reports.append
        new_function = ctypes.pythonapi.PyCFunction_NewEx
        new_function.restype = ctypes.py_object
        new_function.argtypes = [ctypes.c_void_p, ctypes.py_object, ctypes.py_object]
        len_entry = ctypes.c_void_p.from_address(id(len) + object.__basicsize__).value
        stand_in.own_len = new_function(len_entry, stand_in, None)
        assert stand_in.own_len.__self__ is stand_in
    """,
}


@pytest.mark.parametrize("kind", list(STAND_IN_BUILTINS))
def test_the_exec_step_keeps_the_builtins_of_the_calling_frame(run_installer_steps, kind):
    # The steps run from a frame whose builtins are the stand-in: the module
    # gets it as __builtins__ and its body prints through the stand-in's
    # print. Exec enters the module in sys.modules, which had no entry.
    done = run_installer_steps(f"reports = []\nerror_start = {INSTALLER_ERROR_START!r}\n", STAND_IN_BUILTINS[kind], """
        module = _imp.create_dynamic(found)
        exec("_imp.exec_dynamic(module)", {"__builtins__": stand_in, "_imp": _imp, "module": module})
        assert module.__builtins__ is stand_in
        assert sys.modules[found.name] is module
        assert [line[:len(error_start)] for line in reports] == [error_start] * 4, reports
        print("done")
    """)
    assert done.stdout == "done\n", done.stdout


def test_a_body_that_fails_after_exec_entered_the_module_leaves_no_entry(run_installer_steps, tmp_path):
    # The body fails in os.path.abspath, which a stand-in os makes raise
    # after it took a function of the module and, the second time, put
    # another object in the module's sys.modules entry, which then stays.
    # The function taken from the forgotten module finds no module to run
    # with; the next import starts afresh.
    page = tmp_path / "page.html"
    page.write_text("head\nANCHOR\ntail\n")
    done = run_installer_steps(f"""
        import os, types
        real_os = sys.modules["os"]
        taken = []
        other = types.ModuleType("other")

        def failing_abspath(path, replace_entry):
            taken.append(sys.modules[found.name].add_code_after_line)
            if replace_entry:
                sys.modules[found.name] = other
            raise LookupError("no path for you")

        for replace_entry in (False, True):
            stand_in = types.ModuleType("os")
            stand_in.path = types.SimpleNamespace(
                abspath=lambda path: failing_abspath(path, replace_entry), dirname=os.path.dirname)
            sys.modules["os"] = stand_in
            module = _imp.create_dynamic(found)
            try:
                exec_step_fails(module, LookupError)
            finally:
                sys.modules["os"] = real_os
            assert sys.modules.get(found.name) is (other if replace_entry else None)
            sys.modules.pop(found.name, None)

        taken[0]({str(page)!r}, "\\nADDED", "ANCHOR")
        import {INSTALLER}
        assert {INSTALLER}.add_code_after_line is not taken[0]
        assert {INSTALLER}.__builtins__ is __builtins__
    """)
    # The taken function's report, then the next import's four reports of the missing page.
    lines = done.stdout.splitlines()
    assert lines[0] == installer_error("module 'Add_strategy_Tarvel' is not initialised"), lines
    assert len(lines) == 5 and all("No such file or directory" in line for line in lines[1:]), lines
    assert page.read_text() == "head\nANCHOR\ntail\n"


def test_a_sys_modules_key_whose_comparison_fails_fails_the_exec_step(run_installer_steps):
    # The key meets the module's name on its probe sequence in sys.modules,
    # so the exec step's look-up compares them, as the import system's would.
    run_installer_steps(f"""
        class Colliding:
            def __hash__(self):
                return hash(found.name)
            def __eq__(self, other):
                raise ArithmeticError("no comparing")

        key = Colliding()
        sys.modules[key] = None
        module = _imp.create_dynamic(found)
        exec_step_fails(module, ArithmeticError)
        del sys.modules[key]
        assert found.name not in sys.modules
        import {INSTALLER}
        assert callable({INSTALLER}.add_code_after_line)
    """)


def test_module_from_spec_hands_out_the_kept_module_until_it_is_executed(run_installer_steps):
    # Each create hands the import system the one module, which takes the
    # module's state each time: executing it afterwards runs no body again.
    done = run_installer_steps(f"""
        import {INSTALLER} as first
        first.add_code_after_line = replaced = len
        made = [importlib.util.module_from_spec(found) for _ in range(3)]
        assert all(module is first for module in made)
        found.loader.exec_module(first)
        assert first.add_code_after_line is replaced
        assert sys.modules[found.name] is first
        print("done")
    """)
    # The body's four reports of the missing page, once.
    assert done.stdout.splitlines()[-1] == "done" and len(done.stdout.splitlines()) == 5


def test_from_import_of_a_name_whose_lookup_fails_raises_that_error(run_python):
    # As `from datetime import datetime` does: only an AttributeError
    # becomes "cannot import name".
    # The host's modules first: their own imports need the real datetime.
    done = run_python("""
        import sys, types
        import Kestrune, Live_Graph, Percentages, json, os, pyautogui, time
        stand_in = types.ModuleType("datetime")

        def __getattr__(name):
            if name == "datetime":
                raise OverflowError("datetime out of reach")
            raise AttributeError(name)

        stand_in.__getattr__ = __getattr__
        sys.modules["datetime"] = stand_in
        import Tarvel
    """, check=False)
    assert "OverflowError: datetime out of reach\n" in done.stderr, done.stderr
    assert "init Tarvel" in done.stderr
