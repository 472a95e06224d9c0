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

// ---- the function table, in binding order -----------------------------------

constexpr int keywords = METH_FASTCALL | METH_KEYWORDS;

PyMethodDef function_table[] = {
    {"read_data_from_file",      live::read_data_from_file,                                METH_O,   live::read_data_from_file_text_signature},
    {"process_data",             live::process_data,                                       METH_O,   live::process_data_text_signature},
    {"get_dozen",                selection::get_dozen,                                     METH_O,   selection::get_dozen_text_signature},
    {"last_two_hit",             selection::last_two_hit,                                  METH_O,   selection::last_two_hit_text_signature},
    {"last_two_losers",          selection::last_two_losers,                               METH_O,   selection::last_two_losers_text_signature},
    {"two_and_last_one_hit",     selection::two_and_last_one_hit,                          METH_O,   selection::two_and_last_one_hit_text_signature},
    {"two_and_last_one_non_hit", selection::two_and_last_one_non_hit,                      METH_O,   selection::two_and_last_one_non_hit_text_signature},
    {"bet_on_dozens",            common::as_cfunction(selection::bet_on_dozens),           keywords, selection::bet_on_dozens_text_signature},
    {"Tarvel_Strategy",          common::as_cfunction(live::Tarvel_Strategy),              keywords, live::Tarvel_Strategy_text_signature},
    {"Tarvel_Simulator",         common::as_cfunction(estimation::Tarvel_Simulator),       keywords, estimation::Tarvel_Simulator_text_signature},
    {"Tarvel_Percentage",        common::as_cfunction(estimation::Tarvel_Percentage),      keywords, estimation::Tarvel_Percentage_text_signature},
    {"Tarvel_Optimal_Base_Unit", common::as_cfunction(estimation::Tarvel_Optimal_Base_Unit), keywords, estimation::Tarvel_Optimal_Base_Unit_text_signature},
    {nullptr, nullptr, 0, nullptr}
};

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
