"""The strategy's option codes, for the tests and the fuzz targets.

The codes, each with its pattern, are listed once here, in the order the
module's error text lists them; the text of that error is built from them
here too.
"""

# Each code with the module's pattern function that its bet follows.
OPTION_PATTERNS = {
    "FTW": "last_two_hit",
    "FTTL": "last_two_losers",
    "SDFTD": "two_and_last_one_hit",
    "SDFLD": "two_and_last_one_non_hit",
}
OPTION_CODES = tuple(OPTION_PATTERNS)

# "'FTW', 'FTTL', 'SDFTD', 'SDFLD'"
EXPECTED_CODES = ", ".join(repr(code) for code in OPTION_CODES)


def unknown_option_message(option):
    """The text of the ValueError that refuses `option`."""
    return f"unknown option {option!r}: expected one of {EXPECTED_CODES}"
