"""The texts the modules print or show, for the tests, the plain renderings
and the fuzz targets: each written here once, as the module writes it (its
Name in strategy/names.hpp or installer/names.hpp, or its format in the
.cpp). A changed message is one edit here; the tests that pin a text on
purpose take it from here.

The installer's own inserted texts are not copied: the tests read them from
the module (`code1` to `code4`).
"""

# ---- the installer's printed lines ------------------------------------------------------
# The format of each line, the `{}` standing for what the module shows.
_INSTALLER_ERROR = "An error occurred: {}"
_TARGET_NOT_FOUND = "Target line '{}' not found in file. Code not added."


def installer_error(error):
    """The line an installer step prints for an exception `error` (its str)."""
    return _INSTALLER_ERROR.format(error)


def target_not_found(target):
    """The line an insertion prints when no line holds `target`."""
    return _TARGET_NOT_FOUND.format(target)


# What each line starts with, whatever it shows: "An error occurred: ",
# "Target line '".
INSTALLER_ERROR_START = _INSTALLER_ERROR.partition("{}")[0]
TARGET_NOT_FOUND_START = _TARGET_NOT_FOUND.partition("{}")[0]


# ---- the estimators' notices ------------------------------------------------------------
# Printed by Tarvel_Percentage (unless already_checked) and by
# Tarvel_Optimal_Base_Unit as each starts.
PROBABILITY_NOTICE = "Please wait while calculating the probability ..."
BASE_UNIT_NOTICE = "Please wait while calculating the optimal base unit ..."


# ---- the live run -----------------------------------------------------------------------
# The strategy's name: the statistics window's title between pauses, and the
# strategy of the records and the report.
STRATEGY = "Tarvel"
# How a run ended, in the records and the report.
WON, LOST, TABLE_LIMIT, TIED = "Won", "Lost", "Table Limit", "Tied"
# The statistics window's caption and icon.
WINDOW_CAPTION, WINDOW_ICON = "Live Stats", "assets/Kestrune_logo.ico"
# How the records write the run's date.
RECORD_DATE_FORMAT = "%d/%m/%Y"
# The report's sender when TARVEL_REPORT_SENDER is unset.
DEFAULT_SENDER = "support@tarvel.example"


def countdown(minutes, seconds):
    """The statistics window's title during a pause, with the time left."""
    return f"Pause: {minutes:02d}:{seconds:02d}"
