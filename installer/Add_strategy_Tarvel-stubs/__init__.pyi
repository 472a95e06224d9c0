"""The installer of the Tarvel strategy into the host's user interface.

Importing the module does the whole work: it inserts the strategy's entry
into the strategy list of the host's `index.html`, its option form into the
same page, and the script that shows the form when the strategy is chosen
into `scripts.js`. The files are looked for in the one-file bundle's unpack
folder (`sys._MEIPASS`) when the interpreter has one, else in this module's
own folder. A step whose text a file already holds is left out, so importing
the module in a second process does not install twice.

The import never fails for a file: each of the four steps reports its own
failure in one printed line ("An error occurred: ..." or "Target line '...'
not found in file. Code not added.") and the next step runs. The form's
options submit the option code under the field "options_Tarvel", which the
host stores in the run settings file that `Tarvel.Tarvel_Strategy` reads.

Afterwards the three insertion functions and the values the body computed
stay module attributes.
"""

# Type information for the Add_strategy_Tarvel extension module, as a
# stub-only package (Add_strategy_Tarvel-stubs) that mypy and pyright find
# beside the module in site-packages. Importing the module installs the
# strategy into the host's index.html and scripts.js; afterwards its three
# insertion functions and the values its body computed stay module
# attributes, and every one of them is declared here.
#
# The insertion functions take their three parameters by position or by
# keyword, under the names written here, and report a failure instead of
# raising it: a missing file, an undecodable one or a missing anchor line ends
# in one printed line.
#
# `os` and `sys` are the interpreter's modules that the body used to find the
# files; they are declared with their own types because the module binds them
# and nothing replaces them: the body has already run when a caller sees the
# module.

import os as os
import sys as sys

from _typeshed import StrOrBytesPath

# Each inserts `code_to_add` after the first line holding `target_line`, and
# after none, one or three of the lines that follow it (which the file then
# holds twice: before the text and after it).
def add_code_after_line(file_path: StrOrBytesPath, code_to_add: str, target_line: str) -> None:
    """Inserts a text right after the first line that contains an anchor.

    The anchor line loses its trailing line feed, so a text that begins
    with one ends that line and no empty line arises. Later lines that
    contain the anchor are copied unchanged, and nothing tests whether the
    text is there already: a second call inserts it again. The file is read
    and written in text mode with the platform's default encoding, so its
    line endings come back as the platform's (`"\\r\\n"` on Windows). It is
    rewritten through a temporary file in its own folder where the folder
    allows it, so that a failure while writing does not leave it cut short.

    Args:
        file_path: Path of the text file to edit (`str`, `bytes` or a
            path-like object).
        code_to_add: The text to insert, as one string; the installer's
            texts begin and end with a line feed.
        target_line: The anchor, searched as a substring of each line:
            leading and trailing blanks in it must be in the line too. An
            empty anchor matches the first line.

    Returns:
        None, also on failure.

    Nothing derived from `Exception` leaves the call: such an error (a
    missing file, one that does not decode) is printed as
    `An error occurred: <the error's text>`, and the file is left as it
    was. Only errors outside `Exception`, such as KeyboardInterrupt and
    SystemExit, pass through. When no line holds the anchor, the call prints
    `Target line '<target_line>' not found in file. Code not added.` and
    leaves the file's bytes unchanged. Nothing is printed on success.
    """

def add_code_after_two_lines(file_path: StrOrBytesPath, code_to_add: str, target_line: str) -> None:
    """Inserts a text after the first line that contains an anchor and the line after it.

    That next line is written again after the text, so the file then holds
    it twice, before the text and after it: the installer's option form
    counts on it to close the element it leaves open. When the anchor line is
    the last line, the text follows it directly. Failures are printed, not
    raised, as for `add_code_after_line`.

    Args:
        file_path: Path of the text file to edit (`str`, `bytes` or a
            path-like object).
        code_to_add: The text to insert, as one string.
        target_line: The anchor, searched as a substring of each line; only
            the first line that contains it gets the text.

    Returns:
        None, also on failure: a missing file, an undecodable one and a
        missing anchor each end in one printed line.
    """

def add_code_after_three_lines(file_path: StrOrBytesPath, code_to_add: str, target_line: str) -> None:
    """Inserts a text after the first line that contains an anchor and the three lines after it.

    Those three lines are written again after the text, so the file then
    holds them twice: the installer's toggle function counts on them to
    close its branch, its listener call and itself. When fewer than three
    lines follow the anchor line, the text follows it directly. Failures are
    printed, not raised, as for `add_code_after_line`.

    Args:
        file_path: Path of the text file to edit (`str`, `bytes` or a
            path-like object).
        code_to_add: The text to insert, as one string.
        target_line: The anchor, searched as a substring of each line; only
            the first line that contains it gets the text.

    Returns:
        None, also on failure: a missing file, an undecodable one and a
        missing anchor each end in one printed line.
    """

# The four texts: the strategy list entry, the option form, the start-up call
# of the toggle function, the toggle function.
code1: str
"""The strategy list's entry `<option value="Tarvel">Tarvel</option>`, for `index.html`."""
code2: str
"""The option form: a list of the four option codes under the field "options_Tarvel", for `index.html`."""
code3: str
"""The start-up call `toggleTarvelOptions();`, for `scripts.js`."""
code4: str
"""The function `toggleTarvelOptions`, which shows the form and requires a choice while "Tarvel" is chosen."""

# The folder of the host's files: the one-file bundle's unpack folder
# (sys._MEIPASS) when the interpreter has one, else this module's own folder.
base_path: str
"""The folder of the host's files: `sys._MEIPASS` when the interpreter has it, else this module's folder."""
file_path_html: str
"""`base_path` joined with "index.html", the host's page."""
file_path_js: str
"""`base_path` joined with "scripts.js", the host's script."""
