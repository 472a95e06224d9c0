"""How the interpreter and the host see the Tarvel module: initialisation,
imports, the function objects, re-imports and failed imports."""

import importlib
import importlib.util
import sys
from pathlib import Path

import pytest

import Tarvel
from interpreters import second_interpreter_refused
from module_functions import TARVEL_FUNCTIONS, TARVEL_ONE_ARGUMENT
from tracebacks import traceback_names

IMPORT_ORDER = ["Kestrune", "time", "datetime", "os", "Percentages", "json", "pyautogui", "Live_Graph"]



def test_namespace_holds_the_imports_then_the_functions_in_binding_order(run_python):
    # In a fresh interpreter: a test that deletes and restores a name moves it.
    done = run_python("""
        import builtins, datetime, Tarvel
        print([name for name in vars(Tarvel) if not name.startswith("__")])
        assert Tarvel.datetime is datetime.datetime
        assert Tarvel.__builtins__ is builtins
    """)
    assert done.stdout.strip() == repr(IMPORT_ORDER + list(TARVEL_FUNCTIONS))


@pytest.mark.parametrize("name", TARVEL_FUNCTIONS)
def test_functions_are_plain_builtins_of_module_tarvel_without_docstring(name):
    function = getattr(Tarvel, name)
    assert type(function).__name__ == "builtin_function_or_method"
    assert function.__name__ == name
    assert function.__module__ == "Tarvel"
    assert function.__doc__ is None
    assert function.__self__ is None


def test_module_attributes_come_from_the_import_spec():
    assert Tarvel.__spec__.name == "Tarvel"
    assert Tarvel.__file__ == Tarvel.__spec__.origin
    assert Tarvel.__loader__ is Tarvel.__spec__.loader
    assert Tarvel.__package__ == ""
    assert not hasattr(Tarvel, "__path__")
    assert Tarvel.__doc__ is None


@pytest.fixture
def counting_host(tmp_path):
    """Host modules that count how often they are imported."""
    for name in ("Kestrune", "Percentages", "Live_Graph"):
        (tmp_path / f"{name}.py").write_text(
            "import sys\nsys.host_imports = getattr(sys, 'host_imports', []) + [__name__]\n"
            "def spin_wheel():\n    return 5\n"
        )
    return tmp_path


def test_second_import_reload_and_reimport_after_removal_give_the_same_object(run_python, counting_host):
    run_python("""
        import importlib, sys
        import Tarvel
        first = Tarvel
        Tarvel.get_dozen = replaced = lambda result: 1
        import Tarvel
        assert Tarvel is first
        assert importlib.reload(Tarvel) is first
        del sys.modules["Tarvel"]
        import Tarvel
        assert Tarvel is first and sys.modules["Tarvel"] is first
        assert Tarvel.get_dozen is replaced, "a re-import must not undo the host's replacement"
        assert sys.host_imports == ["Kestrune", "Percentages", "Live_Graph"]
    """, path=[counting_host], host_layer=False)


REIMPORT_BATCH = 300


@pytest.mark.parametrize("module", ["Tarvel", "Add_strategy_Tarvel"])
def test_reimports_after_removal_hold_no_memory(run_python, counting_host, tmp_path, module):
    # Each re-import hands the import system the kept module object, whose
    # state block it replaces. A block kept per import grows every batch by
    # the batch's size; the import system's caches and free lists settle
    # within the first thousand imports, in bursts of up to a few hundred
    # blocks in one batch or another, so the least growth of three batches
    # is the one compared. Under Wine each path entry searched costs calls
    # to the Wine server, which a loaded machine makes slow (some 75 ms an
    # import with the module's folder last on the path, 9 ms with it first),
    # so the module's own folder comes first.
    # PYTHONMALLOC=pymalloc: under malloc (the sanitizer run) the
    # interpreter counts no blocks.
    folder = Path(importlib.util.find_spec(module).origin).parent  # found, not imported
    done = run_python(f"""
        import gc, sys
        sys._MEIPASS = {str(tmp_path)!r}  # no page for the installer to patch
        import {module}

        def reimport(times):
            for _ in range(times):
                del sys.modules["{module}"]
                import {module}
            gc.collect()
            return sys.getallocatedblocks()

        before = reimport(100)
        for _ in range(3):
            after = reimport({REIMPORT_BATCH})
            print(after - before)
            before = after
    """, path=[folder, counting_host], host_layer=False, env={"PYTHONMALLOC": "pymalloc"})
    growths = [int(line) for line in done.stdout.split()[-3:]]
    assert min(growths) < REIMPORT_BATCH // 3, f"blocks more after each {REIMPORT_BATCH} re-imports: {growths}"


def test_builtins_is_the_interpreters_module_without_its_sys_modules_entry(run_python, counting_host):
    # The standard modules come first: without the entry they cannot be imported.
    run_python("""
        import builtins, datetime, json, os, sys, time, pyautogui
        del sys.modules["builtins"]
        import Tarvel
        assert Tarvel.__builtins__ is builtins, Tarvel.__builtins__
        assert "builtins" not in sys.modules, "no stand-in module is made"
    """, path=[counting_host], host_layer=False)


def test_failed_import_leaves_nothing_and_the_next_import_succeeds(run_python, counting_host):
    (counting_host / "Percentages.py").rename(counting_host / "Percentages.later")
    run_python(f"""
        import sys, traceback
        try:
            import Tarvel
        except ModuleNotFoundError as error:
            assert error.name == "Percentages", error
            entries = [frame.name for frame in traceback.extract_tb(error.__traceback__)]
            assert "init Tarvel" in entries, entries
        else:
            raise AssertionError("import must fail without Percentages")
        assert "Tarvel" not in sys.modules
        assert "Kestrune" in sys.modules, "modules imported before the failure stay loaded"
        import os
        os.rename({str(counting_host / "Percentages.later")!r}, {str(counting_host / "Percentages.py")!r})
        import importlib; importlib.invalidate_caches()
        import Tarvel
        assert callable(Tarvel.Tarvel_Simulator)
        assert sys.host_imports == ["Kestrune", "Percentages", "Live_Graph"]
    """, path=[counting_host], host_layer=False)


def test_from_import_of_a_missing_name_fails_with_cannot_import_name(run_python, counting_host):
    done = run_python("""
        import sys, types
        sys.modules["datetime"] = types.ModuleType("datetime")  # a datetime without the class
        import Tarvel
    """, path=[counting_host], host_layer=False, check=False)
    assert "ImportError: cannot import name datetime\n" in done.stderr
    assert "init Tarvel" in done.stderr


@pytest.mark.parametrize("module", ["Tarvel", "Add_strategy_Tarvel"])
def test_a_second_module_object_is_refused(run_python, tmp_path, module):
    # Executing the first object again is no second import; the installer's
    # body finds no page to patch in the empty unpack folder.
    run_python(f"""
        import _imp, importlib.util, sys
        sys._MEIPASS = {str(tmp_path)!r}
        spec = importlib.util.find_spec("{module}")
        first = _imp.create_dynamic(spec)
        second = _imp.create_dynamic(spec)
        assert first is not second
        _imp.exec_dynamic(first)
        assert _imp.exec_dynamic(first) == 0
        try:
            _imp.exec_dynamic(second)
        except RuntimeError as error:
            assert str(error) == ("Module '{module}' has already been imported. "
                                  "Re-initialisation is not supported."), error
        else:
            raise AssertionError("a second object must be refused")
        assert _imp.create_dynamic(spec) is first
    """)


@pytest.mark.parametrize("before", [
    "import Tarvel",
    # The owner is the first interpreter that tried, even if its import failed.
    "import sys; sys.modules['Percentages'] = None\n"
    "    try:\n        import Tarvel\n    except ImportError:\n        pass\n"
    "    else:\n        raise AssertionError('import must fail')",
])
def test_import_from_a_second_interpreter_is_refused(run_python, before):
    pytest.importorskip("_xxsubinterpreters")
    run_python(second_interpreter_refused("import Tarvel", before))


# ---- calling forms --------------------------------------------------------

CALL_ERRORS = [
    ("Tarvel_Simulator", (1, 2, 3), {},
     "Tarvel_Simulator() takes exactly 4 positional arguments (3 given)"),
    ("Tarvel_Simulator", (1,), {"goal": 1, "max_loss": 1},
     "Tarvel_Simulator() takes exactly 4 positional arguments (1 given)"),
    ("Tarvel_Simulator", (1, 2, 3, 4, 5), {},
     "Tarvel_Simulator() takes exactly 4 positional arguments (5 given)"),
    ("Tarvel_Simulator", (1, 2, 3, 4), {"goal": 1},
     "Tarvel_Simulator() got multiple values for keyword argument 'goal'"),
    ("Tarvel_Simulator", (1, 2, 3, 4), {"stake": 1},
     "Tarvel_Simulator() got an unexpected keyword argument 'stake'"),
    ("Tarvel_Percentage", (1, 2, 3, 4), {},
     "Tarvel_Percentage() takes at least 5 positional arguments (4 given)"),
    ("Tarvel_Percentage", (1, 2, 3, 4, 5, 6, 7), {},
     "Tarvel_Percentage() takes at most 6 positional arguments (7 given)"),
    ("Tarvel_Percentage", (1,), {"goal": 1},
     "Tarvel_Percentage() takes at least 5 positional arguments (1 given)"),
    ("Tarvel_Optimal_Base_Unit", (), {},
     "Tarvel_Optimal_Base_Unit() takes exactly 7 positional arguments (0 given)"),
    ("bet_on_dozens", ("c", "t", "FTW", []), {},
     "bet_on_dozens() takes exactly 5 positional arguments (4 given)"),
    ("Tarvel_Strategy", tuple(range(10)), {"liveStats": False, "spins": 1},
     "Tarvel_Strategy() got an unexpected keyword argument 'spins'"),
    ("Tarvel_Strategy", tuple(range(12)), {},
     "Tarvel_Strategy() takes exactly 11 positional arguments (12 given)"),
]


@pytest.mark.parametrize("name, args, kwargs, message", CALL_ERRORS)
def test_wrong_calls_fail_with_the_exact_type_error(name, args, kwargs, message):
    with pytest.raises(TypeError) as caught:
        getattr(Tarvel, name)(*args, **kwargs)
    assert str(caught.value) == message


@pytest.mark.parametrize("name", TARVEL_ONE_ARGUMENT)
def test_one_argument_functions_take_exactly_one_positional_argument(name):
    function = getattr(Tarvel, name)
    with pytest.raises(TypeError, match=r"takes exactly one argument \(0 given\)"):
        function()
    with pytest.raises(TypeError, match=r"takes exactly one argument \(2 given\)"):
        function(1, 2)
    with pytest.raises(TypeError, match="takes no keyword arguments"):
        function(**{"result" if name == "get_dozen" else "lst": 1})


def test_keywords_give_the_same_answers_as_positions(monkeypatch):
    spins = iter([5, 20] * 2)
    monkeypatch.setattr(Tarvel, "Percentages", type("Wheel", (), {"spin_wheel": staticmethod(spins.__next__)}))
    positional = Tarvel.Tarvel_Simulator(1, 10, 2, 4)
    by_keyword = Tarvel.Tarvel_Simulator(max_loss=4, goal=2, initial_balance=10, base_unit=1)
    assert positional == by_keyword == "yes"


def test_non_string_keywords_are_refused():
    # Only a direct vectorcall can pass a keyword that is not a string.
    import ctypes
    vectorcall = ctypes.pythonapi.PyObject_Vectorcall
    vectorcall.restype = ctypes.py_object
    vectorcall.argtypes = [ctypes.py_object, ctypes.POINTER(ctypes.py_object), ctypes.c_size_t, ctypes.py_object]
    argv = (ctypes.py_object * 5)(1, 10, 2, 4, 7)
    with pytest.raises(TypeError, match=r"^Tarvel_Simulator\(\) keywords must be strings$"):
        vectorcall(Tarvel.Tarvel_Simulator, argv, 4, (42,))


# ---- errors and look-ups at the moment of the call ----------------------------

def tarvel_entries(error):
    return [name for name in traceback_names(error) if name.startswith("Tarvel.")]


def test_an_exception_leaving_a_function_carries_one_tarvel_entry():
    with pytest.raises(TypeError) as caught:
        Tarvel.get_dozen("seven")
    assert tarvel_entries(caught.value) == ["Tarvel.get_dozen"]
    assert "not supported between instances of 'int' and 'str'" in str(caught.value)


def test_a_name_deleted_by_the_host_fails_with_name_error_when_reached(run_python):
    run_python("""
        import Tarvel
        del Tarvel.Percentages
        assert Tarvel.Tarvel_Simulator(1, 10, 0, 4) == "yes", "no spin, so no look-up of Percentages"
        try:
            Tarvel.Tarvel_Simulator(1, 10, 2, 4)
        except NameError as error:
            assert str(error) == "name 'Percentages' is not defined", error
            tb, entries = error.__traceback__, []
            while tb is not None:
                entries.append(tb.tb_frame.f_code.co_name)
                tb = tb.tb_next
            assert [e for e in entries if e.startswith("Tarvel.")] == ["Tarvel.Tarvel_Simulator"], entries
        else:
            raise AssertionError("no NameError")
    """)


def test_pyautogui_is_the_real_library_on_the_x_server():
    import tkinter
    root = tkinter.Tk()
    try:
        expected = (root.winfo_screenwidth(), root.winfo_screenheight())
    finally:
        root.destroy()
    assert Tarvel.pyautogui is sys.modules["pyautogui"]
    assert tuple(Tarvel.pyautogui.size()) == expected
