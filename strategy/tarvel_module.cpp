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

#include <array>

#include "strategy/tarvel.hpp"
#include "common/module_frame.hpp"

namespace tarvel {
namespace {

common::ModuleFrame frame{"Tarvel", "init Tarvel", "strategy/tarvel_module.cpp", __LINE__};

// ---- helpers ---------------------------------------------------------------


struct Import {
    const char* module;     // absolute module name
    const char* from_name;  // NULL for "import module"
    const char* bound_as;
};

constexpr std::array<Import, 8> imports{{
    {"Kestrune", nullptr, "Kestrune"},
    {"time", nullptr, "time"},
    {"datetime", "datetime", "datetime"},
    {"os", nullptr, "os"},
    {"Percentages", nullptr, "Percentages"},
    {"json", nullptr, "json"},
    {"pyautogui", nullptr, "pyautogui"},
    {"Live_Graph", nullptr, "Live_Graph"},
}};

// get_dozen's function object, kept for the process once made.
PyObject* own_get_dozen_function = nullptr;

// ---- the function table, in binding order -----------------------------------

constexpr int keywords = METH_FASTCALL | METH_KEYWORDS;

PyMethodDef function_table[] = {
    {"read_data_from_file",      read_data_from_file,                   METH_O,   nullptr},
    {"process_data",             process_data,                          METH_O,   nullptr},
    {"get_dozen",                get_dozen,                             METH_O,   nullptr},
    {"last_two_hit",             last_two_hit,                          METH_O,   nullptr},
    {"last_two_losers",          last_two_losers,                       METH_O,   nullptr},
    {"two_and_last_one_hit",     two_and_last_one_hit,                  METH_O,   nullptr},
    {"two_and_last_one_non_hit", two_and_last_one_non_hit,              METH_O,   nullptr},
    {"bet_on_dozens",            common::as_cfunction(bet_on_dozens),           keywords, nullptr},
    {"Tarvel_Strategy",          common::as_cfunction(Tarvel_Strategy),         keywords, nullptr},
    {"Tarvel_Simulator",         common::as_cfunction(Tarvel_Simulator),        keywords, nullptr},
    {"Tarvel_Percentage",        common::as_cfunction(Tarvel_Percentage),       keywords, nullptr},
    {"Tarvel_Optimal_Base_Unit", common::as_cfunction(Tarvel_Optimal_Base_Unit), keywords, nullptr},
    {nullptr, nullptr, 0, nullptr}
};

// ---- module body -----------------------------------------------------------

void import_one(PyObject* globals, const Import& entry)
{
    Ref module_name = common::check(PyUnicode_FromString(entry.module));
    // Interned, so that the look-ups at every call (every spin, for
    // Percentages) find the key by identity.
    Ref bound = common::check(PyUnicode_InternFromString(entry.bound_as));
    Ref value;
    if (entry.from_name == nullptr) {
        value = common::check(PyImport_ImportModuleLevelObject(module_name.get(), globals, nullptr, nullptr, 0));
    } else {
        Ref name = common::check(PyUnicode_FromString(entry.from_name));
        Ref fromlist = common::check(PyTuple_Pack(1, name.get()));
        Ref module = common::check(
            PyImport_ImportModuleLevelObject(module_name.get(), globals, nullptr, fromlist.get(), 0));
        value = Ref::steal(PyObject_GetAttr(module.get(), name.get()));
        if (!value) {
            if (!PyErr_ExceptionMatches(PyExc_AttributeError)) common::throw_python_error();
            PyErr_Clear();
            PyErr_Format(PyExc_ImportError, "cannot import name %S", name.get());
            common::throw_python_error();
        }
    }
    common::check_status(PyDict_SetItem(globals, bound.get(), value.get()));
}

void run_body(PyObject* globals)
{
    for (const Import& entry : imports) import_one(globals, entry);

    Ref module_name = common::text("Tarvel");
    Ref get_dozen_function;
    for (PyMethodDef* definition = function_table; definition->ml_name != nullptr; ++definition) {
        Ref function = common::check(PyCFunction_NewEx(definition, nullptr, module_name.get()));
        common::check_status(PyDict_SetItemString(globals, definition->ml_name, function.get()));
        if (definition->ml_meth == get_dozen) get_dozen_function = function;
    }
    // Only a module whose body ran to the end keeps it: a failed import is
    // forgotten, and the next one makes its functions afresh.
    own_get_dozen_function = get_dozen_function.release();
}

// ---- slots -----------------------------------------------------------------

PyObject* tarvel_create(PyObject* spec, PyModuleDef*) { return frame.create(spec); }

int tarvel_exec(PyObject* module) { return frame.exec(module, run_body); }

PyModuleDef_Slot tarvel_slots[] = {
    {Py_mod_create, reinterpret_cast<void*>(tarvel_create)},
    {Py_mod_exec, reinterpret_cast<void*>(tarvel_exec)},
    // Every interpreter must reach the create step, whose own check then
    // refuses all but the first.
    {Py_mod_multiple_interpreters, Py_MOD_PER_INTERPRETER_GIL_SUPPORTED},
    {0, nullptr}
};

// ---- module definition -------------------------------------------------------

// No m_methods: the exec step makes the functions, so that a re-import after
// removal from sys.modules cannot put them back over the host's replacements.
PyModuleDef tarvel_module = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "Tarvel",
    .m_doc = nullptr,
    .m_size = 0,
    .m_methods = nullptr,
    .m_slots = tarvel_slots,
    .m_traverse = nullptr,
    .m_clear = nullptr,
    .m_free = nullptr,
};

}  // namespace

PyObject* globals() { return frame.require_globals(); }

PyObject* own_get_dozen() noexcept { return own_get_dozen_function; }

}  // namespace tarvel

PyMODINIT_FUNC PyInit_Tarvel(void) { return PyModuleDef_Init(&tarvel::tarvel_module); }
