// Calls from the live run to the module's own functions.
//
// The name is looked up in the namespace at each call, so a host that
// replaced it is obeyed; while it still holds the module's own function the
// entry point is called directly, which behaves the same (its traceback
// entry included) without the interpreter's call dispatch.
#pragma once

#include <Python.h>

#include "tarvel.hpp"

namespace tarvel::live {

// read_data_from_file(file_path)
Ref call_read_data_from_file(PyObject* file_path);

// bet_on_dozens(casino, table, option, results, first_round)
Ref call_bet_on_dozens(PyObject* casino, PyObject* table, PyObject* option, PyObject* results, PyObject* first_round);

// get_dozen(result)
Ref call_get_dozen(PyObject* result);

}  // namespace tarvel::live
