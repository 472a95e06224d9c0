"""inspect.signature and help() read each function of both modules as a
plain def of it would: the parameter names in order, the one default, and
the one-parameter functions' single positional argument; the doc stays
None."""

import inspect
import pydoc

import pytest

import Tarvel

from module_functions import INSTALLER_FUNCTIONS, PATTERNS

P, PO = inspect.Parameter.POSITIONAL_OR_KEYWORD, inspect.Parameter.POSITIONAL_ONLY

# (module, function, its parameters: name or (name, default)), as the
# modules' function tables give them.
FUNCTIONS = [
    ("Tarvel", "read_data_from_file", ["file_path"]),
    ("Tarvel", "process_data", ["data"]),
    ("Tarvel", "get_dozen", ["result"]),
    *(("Tarvel", pattern, ["lst"]) for pattern in PATTERNS),
    ("Tarvel", "bet_on_dozens", ["casino", "table", "option", "results", "first_round"]),
    ("Tarvel", "Tarvel_Strategy", ["casino", "table", "currency", "base_unit", "initial_balance", "goal", "max_loss",
                                   "number", "to_addr", "version", "liveStats"]),
    ("Tarvel", "Tarvel_Simulator", ["base_unit", "initial_balance", "goal", "max_loss"]),
    ("Tarvel", "Tarvel_Percentage", ["base_unit", "initial_balance", "goal", "max_loss", "username",
                                     ("already_checked", False)]),
    ("Tarvel", "Tarvel_Optimal_Base_Unit", ["casino", "table", "currency", "initial_balance", "goal", "max_loss",
                                            "username"]),
    *(("Add_strategy_Tarvel", name, ["file_path", "code_to_add", "target_line"]) for name in INSTALLER_FUNCTIONS),
]


def expected_signature(parameters):
    kind = PO if len(parameters) == 1 else P
    listed = [(entry, inspect.Parameter.empty) if isinstance(entry, str) else entry for entry in parameters]
    return inspect.Signature([inspect.Parameter(name, kind, default=default) for name, default in listed])


@pytest.fixture
def modules(installer):
    return {"Tarvel": Tarvel, "Add_strategy_Tarvel": installer}


def test_the_table_lists_every_function_of_both_modules(modules):
    # Their order is the module frame's tests' (in a fresh interpreter: a
    # test here may have put a function back, at the namespace's end).
    for module_name, module in modules.items():
        functions = {name for name, value in vars(module).items() if type(value).__name__ == "builtin_function_or_method"}
        assert functions == {name for owner, name, _ in FUNCTIONS if owner == module_name}


@pytest.mark.parametrize("module_name, name, parameters", FUNCTIONS, ids=[row[1] for row in FUNCTIONS])
def test_a_function_shows_the_signature_of_its_plain_def_and_no_doc(modules, module_name, name, parameters):
    function = getattr(modules[module_name], name)
    assert inspect.signature(function) == expected_signature(parameters)
    assert function.__doc__ is None
    # help() writes the signature as the def would.
    assert pydoc.render_doc(function, renderer=pydoc.plaintext).splitlines()[2] == (
        f"{name}{expected_signature(parameters)}")
