"""The modules' functions, for the tests, the fuzz targets and the benches.

Listed once here, in the order each module binds them into its namespace
(its table: strategy/functions.def, installer/functions.def), which
tests/frame/test_module_frame.py checks against the modules themselves.
The history patterns come from the option codes (option_codes.py), each
code's pattern being a function of the module too.
"""

from option_codes import OPTION_PATTERNS

# The four (or more) history patterns, in the order of the option codes.
PATTERNS = tuple(OPTION_PATTERNS.values())

# Those that take one positional argument (METH_O), the others taking their
# parameters by position or keyword.
TARVEL_ONE_ARGUMENT = ("read_data_from_file", "process_data", "get_dozen", *PATTERNS)
TARVEL_KEYWORDS = ("bet_on_dozens", "Tarvel_Strategy", "Tarvel_Simulator", "Tarvel_Percentage",
                   "Tarvel_Optimal_Base_Unit")
TARVEL_FUNCTIONS = TARVEL_ONE_ARGUMENT + TARVEL_KEYWORDS

# The three anchored line insertions, all taking file_path, code_to_add,
# target_line.
INSTALLER_FUNCTIONS = ("add_code_after_line", "add_code_after_two_lines", "add_code_after_three_lines")

# Every function of both modules under its qualified name's module.
ALL_FUNCTIONS = tuple(("Tarvel", name) for name in TARVEL_FUNCTIONS) + tuple(
    ("Add_strategy_Tarvel", name) for name in INSTALLER_FUNCTIONS)
