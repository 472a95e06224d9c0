"""The stubs against the modules they describe: stubtest finds no
difference, every name bound in a module's namespace is declared, every
function takes the calling form its stub gives it, and the stubs a type
checker finds beside the modules are these."""

import json
import shutil
import sys
import sysconfig
import types
from pathlib import Path

import pytest

import Tarvel
from module_texts import PROBABILITY_NOTICE
from stub_files import STUBS, stub_functions, stub_public_names

HOST_UI = Path(__file__).resolve().parents[2] / "host" / "ui"


def test_stubtest_finds_no_difference(run_python, tmp_path, mypy_config):
    # The installer patches the files of its unpack folder when imported:
    # there it gets a copy of the host layer's page.
    unpack_dir = shutil.copytree(HOST_UI, tmp_path / "ui")
    done = run_python(
        f"""
        import runpy, sys
        sys._MEIPASS = {str(unpack_dir)!r}
        sys.argv = ["stubtest", "--mypy-config-file", {str(mypy_config)!r}, "Tarvel", "Add_strategy_Tarvel"]
        runpy.run_module("mypy.stubtest", run_name="__main__")
        """,
        check=False,
    )
    assert done.returncode == 0, done.stdout + done.stderr
    assert "Success: no issues found in 2 modules" in done.stdout


@pytest.mark.parametrize("module", sorted(STUBS))
def test_every_name_of_the_namespace_is_declared(module, run_python, tmp_path):
    # stubtest leaves out the imported modules and the datetime class;
    # the stubs declare them as well, since a host may replace them. The
    # namespace is read in a fresh interpreter: other tests of this session
    # bind names of their own in the modules.
    done = run_python(
        f"""
        import importlib, json, sys
        sys._MEIPASS = {str(tmp_path)!r}
        runtime = importlib.import_module({module!r})
        print(json.dumps(sorted(name for name in vars(runtime) if not (name.startswith("__") and name.endswith("__")))))
        """
    )
    # The installer reports on its empty unpack folder first: the names come last.
    assert stub_public_names(module) == set(json.loads(done.stdout.splitlines()[-1]))


def installed_stub(module):
    """The stub package that a type checker finds in this interpreter's
    site-packages, as PEP 561 places it."""
    folders = {sysconfig.get_paths()[key] for key in ("purelib", "platlib")}
    found = [Path(folder) / f"{module}-stubs" / "__init__.pyi" for folder in sorted(folders)]
    return next((path for path in found if path.is_file()), None)


@pytest.mark.parametrize("module", sorted(STUBS))
def test_the_installed_stubs_are_the_sources(module):
    installed = installed_stub(module)
    assert installed is not None, f"no {module}-stubs in site-packages: the wheel lacks them or is not installed"
    assert installed.read_bytes() == STUBS[module].read_bytes(), "site-packages holds other stubs: reinstall"


# ---- calling forms ------------------------------------------------------------------

class Reached(Exception):
    """Raised by a fake host operation: the call got past its arguments."""


def strategy_case(monkeypatch, tmp_path):
    # The run stops at its first table operation, which is handed the
    # casino and the table it was given.
    def max_bets(casino, table):
        raise Reached(casino, table)

    monkeypatch.setattr(Tarvel, "Kestrune", types.SimpleNamespace(max_bets=max_bets))
    monkeypatch.setattr(Tarvel, "pyautogui", types.SimpleNamespace(size=lambda: (800, 600)))
    values = dict(casino="Orvane", table="Orvane Simulator", currency="USD", base_unit=5, initial_balance=100,
                  goal=30, max_loss=50, number=[0, 0, "FTW"], to_addr="me@example.org", version="1.0",
                  liveStats=False)
    return values, ("reached", ("Orvane", "Orvane Simulator"))


def search_case(monkeypatch, tmp_path):
    # 50 is above the goal and gets 0.0; 1 is estimated on a wheel that
    # always shows 5, a win.
    asked = []
    monkeypatch.setattr(Tarvel, "Kestrune", types.SimpleNamespace(
        get_base_units=lambda *where: asked.append(where) or [50, 1]))
    monkeypatch.setattr(Tarvel, "Percentages", types.SimpleNamespace(spin_wheel=lambda: 5))
    values = dict(casino="Orvane", table="Orvane Simulator", currency="USD", initial_balance=100, goal=1,
                  max_loss=20, username="me")
    return values, ((1, 100.0), [("Orvane", "Orvane Simulator", "USD")]), lambda answer: (answer, asked)


def insertion_case(monkeypatch, tmp_path):
    page = tmp_path / "page.txt"
    page.write_text("a\nANCHOR\nb\nc\nd\n")
    values = dict(file_path=str(page), code_to_add="\nINSERTED\n", target_line="ANCHOR")
    return values, True, lambda answer: answer is None and "\nINSERTED\n" in page.read_text()


# Per function: the values of its parameters by name, the answer expected,
# and optionally how to observe the answer. The values are chosen so that two
# parameters in each other's places give another answer or an error: goal 0
# with stop-loss 20 is a success without a spin, the other way round a
# failure.
KEYWORD_CASES = {
    ("Tarvel", "bet_on_dozens"): lambda monkeypatch, tmp_path: (
        dict(casino="Orvane", table="Orvane Simulator", option="FTW", results=[1, 0, 2], first_round=False),
        ([1, 2], False, [1, 0, 2]),
    ),
    ("Tarvel", "Tarvel_Strategy"): strategy_case,
    ("Tarvel", "Tarvel_Simulator"): lambda monkeypatch, tmp_path: (
        dict(base_unit=1, initial_balance=100, goal=0, max_loss=20), "yes"),
    ("Tarvel", "Tarvel_Percentage"): lambda monkeypatch, tmp_path: (
        dict(base_unit=1, initial_balance=100, goal=0, max_loss=20, username=None, already_checked=True), 100.0),
    ("Tarvel", "Tarvel_Optimal_Base_Unit"): search_case,
    ("Add_strategy_Tarvel", "add_code_after_line"): insertion_case,
    ("Add_strategy_Tarvel", "add_code_after_two_lines"): insertion_case,
    ("Add_strategy_Tarvel", "add_code_after_three_lines"): insertion_case,
}


def functions_where(one_parameter):
    return [pytest.param(module, name, args, id=f"{module}.{name}")
            for module in sorted(STUBS) for name, args in stub_functions(module).items()
            if (len(args.posonlyargs) + len(args.args) + len(args.kwonlyargs) == 1) == one_parameter]


def test_every_function_of_several_parameters_has_a_keyword_case():
    assert {tuple(case.values[:2]) for case in functions_where(one_parameter=False)} == set(KEYWORD_CASES)


@pytest.mark.parametrize("form", ["keywords", "stub order"])
@pytest.mark.parametrize("module, name, args", functions_where(one_parameter=False))
def test_several_parameters_are_taken_under_the_stub_names_and_in_the_stub_order(
        module, name, args, form, installer, monkeypatch, tmp_path):
    assert not args.posonlyargs and not args.vararg and not args.kwarg, "every parameter can be a keyword"
    values, expected, *observe = KEYWORD_CASES[module, name](monkeypatch, tmp_path)
    stub_names = [a.arg for a in args.args + args.kwonlyargs]
    missing = set(stub_names) - set(values)
    assert not missing, f"the stub names {sorted(missing)}, which the case has no value for"
    function = getattr(sys.modules[module], name)
    try:
        if form == "keywords":
            answer = function(**{parameter: values[parameter] for parameter in stub_names})
        else:
            answer = function(*[values[parameter] for parameter in stub_names])
    except Reached as stop:
        answer = ("reached", stop.args)
    assert (observe[0](answer) if observe else answer) == expected


def test_the_stub_default_of_already_checked_is_the_module_default(capsys):
    args = stub_functions("Tarvel")["Tarvel_Percentage"]
    default = dict(zip([a.arg for a in args.args][-len(args.defaults):], args.defaults, strict=True))["already_checked"]
    assert default.value is False
    # Without it the estimate announces itself, as with False.
    assert Tarvel.Tarvel_Percentage(1, 100, 0, 20, None) == 100.0
    assert capsys.readouterr().out == PROBABILITY_NOTICE + "\n"


@pytest.mark.parametrize("module, name, args", functions_where(one_parameter=True))
def test_one_parameter_is_positional_only_in_the_stub_and_the_module(module, name, args, installer):
    assert [a.arg for a in args.posonlyargs] and not args.args, f"{name}'s stub parameter must be positional-only"
    (parameter,) = args.posonlyargs
    with pytest.raises(TypeError, match=rf"\b{name}\(\) takes no keyword arguments$"):
        getattr(sys.modules[module], name)(**{parameter.arg: 7})
