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
def add_code_after_line(file_path: StrOrBytesPath, code_to_add: str, target_line: str) -> None: ...
def add_code_after_two_lines(file_path: StrOrBytesPath, code_to_add: str, target_line: str) -> None: ...
def add_code_after_three_lines(file_path: StrOrBytesPath, code_to_add: str, target_line: str) -> None: ...

# The four texts: the strategy list entry, the option form, the start-up call
# of the toggle function, the toggle function.
code1: str
code2: str
code3: str
code4: str

# The folder of the host's files: the one-file bundle's unpack folder
# (sys._MEIPASS) when the interpreter has one, else this module's own folder.
base_path: str
file_path_html: str
file_path_js: str
