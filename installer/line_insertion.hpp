// The three anchored line insertions: module functions of the installer,
// each taking file_path, code_to_add, target_line by position or keyword.
#pragma once

#include <Python.h>

namespace installer {

PyObject* add_code_after_line(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* add_code_after_two_lines(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* add_code_after_three_lines(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace installer
