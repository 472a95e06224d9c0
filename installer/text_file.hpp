// Text files read and rewritten through the interpreter's own `open`: text
// mode, the default encoding, universal newlines on reading and the
// platform's line separator on writing.
#pragma once

#include <Python.h>

#include "installer/installer.hpp"

namespace installer {

//     with open(file_path, 'r') as file: return file.readlines()
Ref read_lines(PyObject* file_path);

//     with open(file_path, 'r') as file: return file.read()
Ref read_text(PyObject* file_path);

// Gives `file_path` the text made of `pieces` (a list of str) in one step:
// the text goes to a new file in the same directory, which then replaces
// the original, so a failure while writing leaves the original as it was.
// The original's owner, group and permission bits are kept, and on Linux
// its extended attributes, on Windows its attributes, ACL and alternate
// streams. Where the new file cannot be made, cannot replace the original
// or would not be the same file (one with other names, an owner the
// process cannot give), the file is written in place instead. Errors name
// `file_path` as given.
void replace_contents(PyObject* file_path, PyObject* pieces);

}  // namespace installer
