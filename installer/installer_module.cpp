// The Add_strategy_Tarvel module: its frame towards the interpreter and the
// body that installs the strategy into the host's page and script on import.
//
//     import os, sys
//     def add_code_after_line(...): ...          # and the two others
//     code1 = ...; code2 = ...; code3 = ...; code4 = ...
//     fallback = os.path.dirname(os.path.abspath(__file__))
//     try: base_path = sys._MEIPASS
//     except AttributeError: base_path = fallback
//     file_path_html = os.path.join(base_path, "index.html")
//     file_path_js = os.path.join(base_path, "scripts.js")
//     for operation, file_path, code, anchor in (
//             (add_code_after_line, file_path_html, code1, <entry anchor>),
//             (add_code_after_two_lines, file_path_html, code2, <form anchor>),
//             (add_code_after_line, file_path_js, code3, <call anchor>),
//             (add_code_after_three_lines, file_path_js, code4, <function anchor>)):
//         if step_is_due(file_path, code):
//             operation(file_path, code, anchor)
//
// A step whose text the file already holds is left out, so that installing
// again does not put a second entry, form, call or function into the files.
// Each step reports its own failure and the body goes on.
//
// One interpreter per process, one module object for the process, as for
// the strategy module.

#include <Python.h>

#include <array>
#include <iterator>
#include <string>
#include <string_view>

#include "installer/installer.hpp"
#include "installer/names.hpp"
#include "installer/line_insertion.hpp"
#include "installer/text_file.hpp"
#include "installer/ui_texts.hpp"
#include "common/module_frame.hpp"

namespace installer {
namespace {

constinit common::ModuleFrame frame{"Add_strategy_Tarvel"};

constexpr common::Import imports[] = {
    {names::os},
    {names::sys},
};

// ---- helpers ---------------------------------------------------------------

Ref text_object(std::string_view text)
{
    return check(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

void bind(Handle globals, Name& name, Handle value)
{
    check_status(PyDict_SetItem(globals, name.get(), value));
}

// ---- the function table, in binding order (functions.def) --------------------

// One entry a row of functions.def.
#define MODULE_FUNCTION(part, name, form) common::method(#name, part::name, part::name##_text_signature),
PyMethodDef function_table[] = {
#include "installer/functions.def"
    {nullptr, nullptr, 0, nullptr}
};
#undef MODULE_FUNCTION

// ---- module body -----------------------------------------------------------

void set_texts(PyObject* globals)
{
    namespace texts = ui_texts;
    bind(globals, names::code1, text_object(texts::compose(texts::strategy_entry)).get());
    bind(globals, names::code2, text_object(texts::compose(texts::option_form)).get());
    bind(globals, names::code3, text_object(texts::compose(texts::startup_call)).get());
    bind(globals, names::code4, text_object(texts::compose(texts::toggle_function)).get());
}

// The directory of the host's files: the bundle's unpack directory when the
// host runs from a one-file bundle, else the directory of this module's file.
void set_paths(PyObject* globals)
{
    Ref os_path = get_attribute(global(names::os), names::path);
    Ref own_directory = call_method(os_path, names::dirname, call_method(os_path, names::abspath, global(names::str___file__)));
    Ref directory = Ref::steal(PyObject_GetAttr(global(names::sys).get(), names::str__MEIPASS.get()));
    if (!directory) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) common::throw_python_error();
        PyErr_Clear();
        directory = own_directory;
    }
    bind(globals, names::base_path, directory.get());

    os_path = get_attribute(global(names::os), names::path);
    bind(globals, names::file_path_html, call_method(os_path, names::join, global(names::base_path), names::str_index_html));
    os_path = get_attribute(global(names::os), names::path);
    bind(globals, names::file_path_js, call_method(os_path, names::join, global(names::base_path), names::str_scripts_js));
}

// Whether the step that puts `code` into the file is to run:
//
//     def step_is_due(file_path, code):
//         try:
//             with open(file_path, 'r') as file:
//                 return code not in file.read()
//         except (OSError, ValueError):
//             return True
//         except Exception as e:
//             print(f"An error occurred: {e}")
//             return False
//
// A file that cannot be read or decoded counts as not holding the text: the
// step then runs and reports the failure itself. Any other failure of the
// check (the host's own open failing, a want of memory) is reported as the
// operations report theirs, and leaves the step out: such a check must not
// count as "not there", or installing again would insert the text a second
// time.
bool step_is_due(PyObject* file_path, PyObject* code)
{
    bool due = true;
    if (common::run_translating([&] { due = check_status(PySequence_Contains(read_text(file_path).get(), code)) == 0; })) {
        return due;
    }
    if (PyErr_ExceptionMatches(PyExc_OSError) || PyErr_ExceptionMatches(PyExc_ValueError)) {
        PyErr_Clear();
        return true;
    }
    report_ordinary_error();
    return false;
}

struct Step {
    Name& operation;
    Name& file_path;
    Name& code;
    std::string_view anchor;
};

void install(std::array<Step, 4>& steps)
{
    for (Step& step : steps) {
        Ref file_path = global(step.file_path);
        Ref code = global(step.code);
        if (!step_is_due(file_path.get(), code.get())) continue;
        Ref anchor = text_object(step.anchor);
        call(global(step.operation), file_path, code, anchor);
    }
}

void run_body(PyObject* globals)
{
    frame.import_all(globals, imports, std::size(imports));
    frame.make_functions(globals, function_table);
    set_texts(globals);
    set_paths(globals);

    const std::string option_form_anchor = ui_texts::indented(ui_texts::option_form_anchor);
    std::array<Step, 4> steps{{
        {names::add_code_after_line, names::file_path_html, names::code1, ui_texts::strategy_entry_anchor},
        {names::add_code_after_two_lines, names::file_path_html, names::code2, option_form_anchor},
        {names::add_code_after_line, names::file_path_js, names::code3, ui_texts::startup_call_anchor},
        {names::add_code_after_three_lines, names::file_path_js, names::code4, ui_texts::toggle_function_anchor},
    }};
    install(steps);
}

}  // namespace

PyObject* globals() { return frame.require_globals(); }

}  // namespace installer

PyMODINIT_FUNC PyInit_Add_strategy_Tarvel(void)
{
    return common::ModuleDefinition<installer::frame, installer::run_body>::init();
}
