// The calling forms of the modules' several-parameter functions.
//
// Every parameter may be given by position or by keyword, each once; only
// the trailing parameters after `required` have defaults. The errors are
// TypeErrors worded like the interpreter's own for such functions.
#pragma once

#include <Python.h>

#include <cstddef>

namespace common {

struct Signature {
    const char* name;           // the function's name, as in the messages
    const char* const* params;  // parameter names, in order
    Py_ssize_t count;           // number of parameters
    Py_ssize_t required;        // the first `required` ones have no default
};

// Fills out[0..count) with borrowed references to the arguments of a
// vectorcall (NULL for an omitted optional parameter). Throws PythonError
// after setting the TypeError of a wrong call.
void parse_arguments(const Signature& signature, PyObject* const* args, Py_ssize_t nargs,
                     PyObject* kwnames, PyObject** out);

}  // namespace common
