"""The strategy's option codes, for the tests and the fuzz targets.

The codes are listed once here, in the order the module's error text lists
them; the text of that error is built from them here too.
"""

OPTION_CODES = ("FTW", "FTTL", "SDFTD", "SDFLD")

# "'FTW', 'FTTL', 'SDFTD', 'SDFLD'"
EXPECTED_CODES = ", ".join(repr(code) for code in OPTION_CODES)


def unknown_option_message(option):
    """The text of the ValueError that refuses `option`."""
    return f"unknown option {option!r}: expected one of {EXPECTED_CODES}"
