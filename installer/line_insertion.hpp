// The three anchored line insertions: module functions of the installer,
// each taking file_path, code_to_add, target_line by position or keyword.
#pragma once

#include <Python.h>

namespace installer {

// except Exception as e: print(f"An error occurred: {e}")
// The operations' report of the pending error, which the module body's own
// checks share.
void report_ordinary_error();

PyObject* add_code_after_line(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
extern const char* const add_code_after_line_text_signature;
PyObject* add_code_after_two_lines(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
extern const char* const add_code_after_two_lines_text_signature;
PyObject* add_code_after_three_lines(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
extern const char* const add_code_after_three_lines_text_signature;

}  // namespace installer
