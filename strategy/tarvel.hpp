// What the parts of the Tarvel module share: its namespace, its own
// function objects and the entry points bound in its table.
#pragma once

#include <Python.h>

#include "../common/arguments.hpp"
#include "../common/error.hpp"
#include "../common/names.hpp"
#include "../common/ref.hpp"

namespace tarvel {

using common::Name;
using common::Ref;

// The module's namespace (borrowed); raises when the module is not loaded.
PyObject* globals();

// A global of the module's namespace at the moment of the call.
inline Ref global(Name& name) { return common::lookup_global(globals(), name); }

// The module's own function objects, in the order they are bound; kept for
// the process so that a fast path can tell them by identity.
enum class Function {
    read_data_from_file,
    process_data,
    get_dozen,
    last_two_hit,
    last_two_losers,
    two_and_last_one_hit,
    two_and_last_one_non_hit,
    bet_on_dozens,
    Tarvel_Strategy,
    Tarvel_Simulator,
    Tarvel_Percentage,
    Tarvel_Optimal_Base_Unit,
};
inline constexpr int function_count = 12;

// Borrowed; NULL before the module's functions have been made.
PyObject* own_function(Function which) noexcept;

// ---- entry points (the boundary of each adds its traceback entry) --------

// One positional argument (METH_O).
PyObject* read_data_from_file(PyObject* self, PyObject* file_path);
PyObject* process_data(PyObject* self, PyObject* data);
PyObject* get_dozen(PyObject* self, PyObject* result);
PyObject* last_two_hit(PyObject* self, PyObject* lst);
PyObject* last_two_losers(PyObject* self, PyObject* lst);
PyObject* two_and_last_one_hit(PyObject* self, PyObject* lst);
PyObject* two_and_last_one_non_hit(PyObject* self, PyObject* lst);

// Positional or keyword parameters (METH_FASTCALL | METH_KEYWORDS).
PyObject* bet_on_dozens(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* Tarvel_Strategy(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* Tarvel_Simulator(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* Tarvel_Percentage(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* Tarvel_Optimal_Base_Unit(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// ---- pieces that other parts call directly ---------------------------------

// get_dozen's answer: 0, 1, 2 or 3 (raises what a comparison raises).
long dozen_of(PyObject* result);

}  // namespace tarvel
