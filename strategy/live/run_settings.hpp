// What the live run needs to turn the settings file into its settings.
#pragma once

#include <Python.h>

#include "common/ref.hpp"

namespace tarvel::live {

// Whether the "pause" value means "never pause": equal (the interpreter's
// ==, in this order) to None, False, "", " " or "0". Numbers equal to
// False (0, 0.0) count too; strings are compared exactly, without trimming.
bool is_no_pause_value(common::Handle value);

// The run-settings triple [pause, pause_time, option] from the parsed
// settings `data`, as a new list:
//
//     first = process_data(data)[0]
//     pause = 0 if is_no_pause_value(first) else int(first)    # the built-in int
//     pause_time = int(process_data(data)[1]) if pause != 0 else 0
//     option = process_data(data)[2]
//
// process_data is looked up in the module namespace and called once per
// element it gives (the second element only when pause is not 0). The option
// is handed on unchecked. Throws PythonError with the interpreter's
// conversion error.
common::Ref run_settings_from(common::Handle data);

}  // namespace tarvel::live
