#include "common/module_frame.hpp"

#include <cstdio>
#include <span>

#include "common/error.hpp"
#include "common/module_state.hpp"
#include "common/names.hpp"
#include "common/ref.hpp"
#include "common/traceback.hpp"

namespace common {
namespace {

// spec.<attribute> into `value`, left empty when the attribute is missing.
bool get_optional_attribute(PyObject* object, const char* attribute, Ref& value) noexcept
{
    value = Ref::steal(PyObject_GetAttrString(object, attribute));
    if (value) return true;
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return false;
    PyErr_Clear();
    return true;
}

// Copies spec.<attribute> to the module's `key`; a missing attribute is
// skipped, and so is None unless `none_allowed`.
bool copy_spec_attribute(PyObject* spec, PyObject* module_dict, const char* attribute, const char* key,
                         bool none_allowed) noexcept
{
    Ref value;
    if (!get_optional_attribute(spec, attribute, value)) return false;
    if (!value) return true;
    if (value.get() == Py_None && !none_allowed) return true;
    return PyDict_SetItemString(module_dict, key, value.get()) == 0;
}

// The interpreter's builtins (borrowed), as found without sys.modules: the
// builtins module, which its own functions name as their module; else (no
// such function left) its dictionary, which serves as __builtins__ as well.
PyObject* interpreter_builtins() noexcept
{
    PyObject* dictionary = PyEval_GetBuiltins();
    if (dictionary == nullptr) {
        PyErr_SetString(PyExc_RuntimeError, "no builtins");
        return nullptr;
    }
    PyObject* key;
    PyObject* value;
    Py_ssize_t position = 0;
    while (PyDict_Next(dictionary, &position, &key, &value)) {
        if (!PyCFunction_Check(value)) continue;
        PyObject* owner = PyCFunction_GetSelf(value);
        if (owner != nullptr && PyModule_Check(owner) && PyModule_GetDict(owner) == dictionary) return owner;
    }
    return dictionary;
}

}  // namespace

// The owner interpreter is the one whose own dictionary holds the frame's
// mark. Interpreter ids cannot tell it: they begin again at 0 when the host
// finalizes the interpreter and initializes a new one, whose dictionary
// starts empty, so the new interpreter is refused like any other.
bool ModuleFrame::claim_interpreter() noexcept
{
    PyObject* own = PyInterpreterState_GetDict(PyInterpreterState_Get());  // borrowed
    if (own == nullptr) {
        PyErr_NoMemory();
        return false;
    }
    Ref mark = Ref::steal(PyUnicode_FromFormat("%s: owner interpreter", name_));
    if (!mark) return false;
    const int owner = PyDict_Contains(own, mark.get());
    if (owner != 0) return owner > 0;
    bool claimed = false;
    if (!claimed_.compare_exchange_strong(claimed, true)) {
        PyErr_SetString(PyExc_ImportError,
                        "Interpreter change detected - this module can only be loaded into one interpreter per process.");
        return false;
    }
    if (PyDict_SetItem(own, mark.get(), Py_True) < 0) {
        claimed_.store(false);  // not marked, so not the owner after all
        return false;
    }
    return true;
}

PyObject* ModuleFrame::create(PyObject* spec) noexcept
{
    if (!claim_interpreter()) return nullptr;
    if (module_ != nullptr) {
        // The import system gives the module that this step returns a fresh
        // state block before its exec step, without freeing the one it had;
        // exec frees that one.
        free_dropped_state();
        if (void* state = PyModule_GetState(module_)) dropped_state_ = state;
        return Ref::borrow(module_).release();
    }

    Ref module_name = Ref::steal(PyObject_GetAttrString(spec, "name"));
    if (!module_name) return nullptr;
    Ref module = Ref::steal(PyModule_NewObject(module_name.get()));
    if (!module) return nullptr;
    PyObject* module_dict = PyModule_GetDict(module.get());
    if (!copy_spec_attribute(spec, module_dict, "loader", "__loader__", true) ||
        !copy_spec_attribute(spec, module_dict, "origin", "__file__", true) ||
        !copy_spec_attribute(spec, module_dict, "parent", "__package__", true) ||
        !copy_spec_attribute(spec, module_dict, "submodule_search_locations", "__path__", false)) {
        return nullptr;
    }
    return module.release();
}

ModuleFrame::ExecStart ModuleFrame::begin_exec(PyObject* module) noexcept
{
    if (module_ != nullptr) {
        if (module_ == module) return ExecStart::already_done;
        PyErr_Format(PyExc_RuntimeError, "Module '%s' has already been imported. Re-initialisation is not supported.",
                     name_);
        return ExecStart::refused;
    }
    module_ = Ref::borrow(module).release();
    PyObject* globals = PyModule_GetDict(module);
    module_state.globals = globals;
    added_to_sys_modules_ = false;

    PyObject* builtins = interpreter_builtins();
    if (builtins == nullptr) return ExecStart::failed;
    if (PyDict_SetItemString(globals, "__builtins__", builtins) < 0) return ExecStart::failed;
    // The module's code keeps the builtins of this step, as the functions of
    // a module body keep theirs: a later change of __builtins__ is not seen.
    const bool is_module = PyModule_Check(builtins);
    module_state.builtins = Ref::borrow(is_module ? PyModule_GetDict(builtins) : builtins).release();
    module_state.interpreter_functions = nullptr;
    // A module made without a definition has none, and no error is set.
    if (is_module) {
        if (PyModuleDef* definition = PyModule_GetDef(builtins)) module_state.interpreter_functions = definition->m_methods;
    }

    PyObject* modules = PyImport_GetModuleDict();  // borrowed
    Ref key = Ref::steal(PyUnicode_FromString(name_));
    if (!key) return ExecStart::failed;
    const int present = PyDict_Contains(modules, key.get());
    if (present < 0) return ExecStart::failed;
    if (present == 0) {
        if (PyDict_SetItem(modules, key.get(), module) < 0) return ExecStart::failed;
        added_to_sys_modules_ = true;
    }
    return ExecStart::run_body;
}

void ModuleFrame::free_dropped_state() noexcept
{
    // A dropped block is only ever recorded for module_ (create), and it is
    // cleared before module_ is forgotten (fail_exec).
    if (dropped_state_ == nullptr) return;
    if (PyModule_GetState(module_) == dropped_state_) return;  // still its own
    PyMem_Free(dropped_state_);
    dropped_state_ = nullptr;
}

int ModuleFrame::exec(PyObject* module, void (*body)(PyObject* globals)) noexcept
{
    free_dropped_state();
    const ExecStart start = begin_exec(module);
    if (start == ExecStart::already_done) return 0;
    if (start == ExecStart::refused) return -1;
    if (start == ExecStart::failed) return fail_exec();
    if (run_translating([&] {
            Name::intern_all();
            body(module_state.globals);
        })) {
        return 0;
    }
    return fail_exec();
}

PyObject* ModuleFrame::require_globals() const
{
    if (module_state.globals == nullptr) {
        PyErr_Format(PyExc_RuntimeError, "module '%s' is not initialised", name_);
        throw_python_error();
    }
    return module_state.globals;
}

void ModuleFrame::import_all(PyObject* globals, const Import* imports, std::size_t count) const
{
    for (const Import& entry : std::span(imports, count)) {
        // The bound name is interned, so that the look-ups at every call
        // (every spin, for Percentages) find the key by identity.
        Ref value;
        if (entry.from_module == nullptr) {
            value = check(PyImport_ImportModuleLevelObject(entry.name.get(), globals, nullptr, nullptr, 0));
        } else {
            Ref module_name = check(PyUnicode_FromString(entry.from_module));
            Ref fromlist = check(PyTuple_Pack(1, entry.name.get()));
            Ref module = check(PyImport_ImportModuleLevelObject(module_name.get(), globals, nullptr, fromlist.get(), 0));
            value = Ref::steal(PyObject_GetAttr(module.get(), entry.name.get()));
            if (!value) {
                if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_python_error();
                PyErr_Clear();
                PyErr_Format(PyExc_ImportError, "cannot import name %S", entry.name.get());
                throw_python_error();
            }
        }
        check_status(PyDict_SetItem(globals, entry.name.get(), value.get()));
    }
}

Ref ModuleFrame::make_functions(PyObject* globals, PyMethodDef* table, PyCFunction wanted) const
{
    Ref module_name = check(PyUnicode_FromString(name_));
    Ref kept;
    for (PyMethodDef* definition = table; definition->ml_name != nullptr; ++definition) {
        Ref function = check(PyCFunction_NewEx(definition, nullptr, module_name.get()));
        check_status(PyDict_SetItemString(globals, definition->ml_name, function.get()));
        if (wanted != nullptr && definition->ml_meth == wanted) kept = function;
    }
    return kept;
}

int ModuleFrame::fail_exec() noexcept
{
    // "init <name>", in a buffer that cannot fail: the exception is set.
    char init_entry[128];
    std::snprintf(init_entry, sizeof init_entry, "init %s", name_);
    add_traceback_entry(TracebackSite{init_entry, source_file_, line_});
    free_dropped_state();
    dropped_state_ = nullptr;  // if still the module's own, it goes with the module
    if (added_to_sys_modules_) {
        // Leave no entry behind for the forgotten object.
        Ref pending = Ref::steal(PyErr_GetRaisedException());
        PyObject* modules = PyImport_GetModuleDict();
        PyObject* entry = PyDict_GetItemString(modules, name_);
        if (entry == module_ && PyDict_DelItemString(modules, name_) < 0) PyErr_Clear();
        PyErr_SetRaisedException(pending.release());
    }
    Ref forgotten = Ref::steal(module_);
    Ref forgotten_builtins = Ref::steal(module_state.builtins);
    module_ = nullptr;
    module_state = ModuleState{};
    added_to_sys_modules_ = false;
    return -1;
}

}  // namespace common
