// What the parts of the Tarvel module share: its namespace, its own
// get_dozen and the entry points bound in its table.
#pragma once

#include <Python.h>

#include "common/error.hpp"
#include "common/names.hpp"
#include "common/objects.hpp"
#include "common/ref.hpp"

namespace tarvel {

using common::Handle;
using common::Name;
using common::Ref;

// The module's namespace (borrowed); raises when the module is not loaded.
PyObject* globals();

// A name of the module's namespace at the moment of the call.
inline Ref global(Name& name) { return common::global_in(globals(), name); }

// The module's own get_dozen (borrowed, kept for the process once made), so
// that the simulator can tell it by identity at each spin; NULL before.
PyObject* own_get_dozen() noexcept;

// ---- entry points, bound in the module's table (the boundary of each adds
// its traceback entry) ---------------------------------------------------------

namespace selection {  // selection/
// One positional argument (METH_O).
PyObject* get_dozen(PyObject* self, PyObject* result);
extern const char* const get_dozen_text_signature;  // its method definition's doc
PyObject* last_two_hit(PyObject* self, PyObject* lst);
extern const char* const last_two_hit_text_signature;  // its method definition's doc
PyObject* last_two_losers(PyObject* self, PyObject* lst);
extern const char* const last_two_losers_text_signature;  // its method definition's doc
PyObject* two_and_last_one_hit(PyObject* self, PyObject* lst);
extern const char* const two_and_last_one_hit_text_signature;  // its method definition's doc
PyObject* two_and_last_one_non_hit(PyObject* self, PyObject* lst);
extern const char* const two_and_last_one_non_hit_text_signature;  // its method definition's doc
// Positional or keyword parameters (METH_FASTCALL | METH_KEYWORDS).
PyObject* bet_on_dozens(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
extern const char* const bet_on_dozens_text_signature;  // its method definition's doc

// get_dozen's answer: 0, 1, 2 or 3 (raises what a comparison raises).
long dozen_of(Handle result);
}  // namespace selection

namespace live {  // live/
PyObject* read_data_from_file(PyObject* self, PyObject* file_path);
extern const char* const read_data_from_file_text_signature;  // its method definition's doc
PyObject* process_data(PyObject* self, PyObject* data);
extern const char* const process_data_text_signature;  // its method definition's doc
PyObject* Tarvel_Strategy(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
extern const char* const Tarvel_Strategy_text_signature;  // its method definition's doc
}  // namespace live

namespace estimation {  // estimation/
PyObject* Tarvel_Simulator(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
extern const char* const Tarvel_Simulator_text_signature;  // its method definition's doc
PyObject* Tarvel_Percentage(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
extern const char* const Tarvel_Percentage_text_signature;  // its method definition's doc
PyObject* Tarvel_Optimal_Base_Unit(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
extern const char* const Tarvel_Optimal_Base_Unit_text_signature;  // its method definition's doc
}  // namespace estimation

}  // namespace tarvel
