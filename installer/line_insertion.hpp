// The three anchored line insertions, module functions of the installer
// (functions.def), each taking file_path, code_to_add, target_line by
// position or keyword; and the report they share with the module body.
#pragma once

#include <Python.h>

#include "installer/installer.hpp"

namespace installer {

// except Exception as e: print(f"An error occurred: {e}")
// The operations' report of the pending error, which the module body's own
// checks share.
void report_ordinary_error();

}  // namespace installer
