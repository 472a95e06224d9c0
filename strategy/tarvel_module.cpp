// The Tarvel module: its frame towards the interpreter.
//
//     import Kestrune, time; from datetime import datetime; import os,
//     Percentages, json, pyautogui, Live_Graph   # in this order
//     def read_data_from_file(file_path): ...     # then the twelve functions
//
// One interpreter per process, one module object for the process: a second
// import, a reload or an import after removal from sys.modules gives the same
// object back and runs nothing again. A failed import forgets the object.

#include <Python.h>

#include <iterator>

#include "common/module_frame.hpp"
#include "strategy/names.hpp"
#include "strategy/tarvel.hpp"

namespace tarvel {
namespace {

constinit common::ModuleFrame frame{"Tarvel"};

constexpr common::Import imports[] = {
    {names::Kestrune},
    {names::time},
    {names::datetime, "datetime"},
    {names::os},
    {names::Percentages},
    {names::json},
    {names::pyautogui},
    {names::Live_Graph},
};

// get_dozen's function object, kept for the process once made.
PyObject* own_get_dozen_function = nullptr;

// ---- the function table, in binding order (functions.def) --------------------

// One entry a row of functions.def.
#define MODULE_FUNCTION(part, name, form) common::method(#name, part::name, part::name##_text_signature),
PyMethodDef function_table[] = {
#include "strategy/functions.def"
    {nullptr, nullptr, 0, nullptr}
};
#undef MODULE_FUNCTION

// ---- module body -----------------------------------------------------------

void run_body(PyObject* globals)
{
    frame.import_all(globals, imports, std::size(imports));
    Ref get_dozen_function = frame.make_functions(globals, function_table, selection::get_dozen);
    // Only a module whose body ran to the end keeps it: a failed import is
    // forgotten, and the next one makes its functions afresh.
    own_get_dozen_function = get_dozen_function.release();
}

}  // namespace

PyObject* globals() { return frame.require_globals(); }

PyObject* own_get_dozen() noexcept { return own_get_dozen_function; }

}  // namespace tarvel

PyMODINIT_FUNC PyInit_Tarvel(void)
{
    return common::ModuleDefinition<tarvel::frame, tarvel::run_body>::init();
}
