// The frame shared by both modules: multi-phase initialisation that allows
// one interpreter per process and one initialised module object, which then
// lives as long as the process.
#pragma once

#include <Python.h>

#include <atomic>
#include <cstddef>

#include "common/entry_point.hpp"
#include "common/names.hpp"
#include "common/ref.hpp"

namespace common {

// The two calling forms of the modules' functions, which a module's table of
// functions (functions.def) names for each: one positional argument
// (METH_O), or positional or keyword parameters (METH_FASTCALL |
// METH_KEYWORDS). `one_argument_function name;` declares a function.
using one_argument_function = PyObject*(PyObject* self, PyObject* argument);
using keywords_function = PyObject*(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// A function's entry of a PyMethodDef table, its flags following from its
// form; `text_signature` is its entry point's (the doc that carries only
// the signature). The keywords form is cast through void(*)() as the C API
// expects.
inline PyMethodDef method(const char* name, one_argument_function* function, const char* text_signature)
{
    return {name, function, METH_O, text_signature};
}

inline PyMethodDef method(const char* name, keywords_function* function, const char* text_signature)
{
    return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function)), METH_FASTCALL | METH_KEYWORDS,
            text_signature};
}

// One import of a module body, bound under `name` in its namespace:
// `import name`, or with `from_module`, `from from_module import name`.
struct Import {
    Name& name;
    const char* from_module = nullptr;  // absolute module name
};

class ModuleFrame {
public:
    // `name` is the module's name; a failed initialisation gets the
    // traceback entry "init <name>", pointing where the frame is defined.
    consteval ModuleFrame(const char* name, SourceLocation where = SourceLocation::current())
        : name_(name), source_file_(where.file_name()), line_(static_cast<int>(where.line()))
    {
        if (!is_repository_path(source_file_)) throw "source path not relative to the repository root";
    }

    // Py_mod_create: the owner interpreter's check, then the existing module
    // or a new one made from the import spec.
    PyObject* create(PyObject* spec) noexcept;

    // Py_mod_exec: runs `body` on the module's namespace, once per process.
    // A body that throws leaves the module forgotten (see fail_exec).
    int exec(PyObject* module, void (*body)(PyObject* globals)) noexcept;

    // The initialised module's namespace (borrowed), for the module's
    // functions: raises (throws) before.
    PyObject* require_globals() const;
    const char* name() const noexcept { return name_; }

    // Parts of a module body, run on its namespace:
    // the imports, in order, each bound under its name;
    void import_all(PyObject* globals, const Import* imports, std::size_t count) const;
    // the module's functions, made from the table (ending in a null entry)
    // and bound in its order; returns the function made of `wanted` (may
    // be null), which the module may keep.
    Ref make_functions(PyObject* globals, PyMethodDef* table, PyCFunction wanted = nullptr) const;

private:
    // run_body: go on with the module body; already_done: this very object
    // was initialised before, nothing to do; refused: another object was,
    // the RuntimeError is set; failed: call fail_exec.
    enum class ExecStart { run_body, already_done, refused, failed };
    // First half of Py_mod_exec: refuses a second module object, records the
    // module, sets __builtins__ (whose dictionary the module's code keeps as
    // its builtins) and enters it in sys.modules.
    ExecStart begin_exec(PyObject* module) noexcept;
    // Called with the exception set when the body failed: adds the
    // initialisation traceback entry and forgets the module so that the next
    // import starts afresh. Returns -1 for the exec slot.
    int fail_exec() noexcept;
    bool claim_interpreter() noexcept;
    // Frees the state block that the import system took from module_ on a
    // re-import, once module_ no longer points at it.
    void free_dropped_state() noexcept;

    const char* name_;
    const char* source_file_;
    int line_;
    std::atomic<bool> claimed_{false};  // by the owner interpreter, which then carries the mark
    PyObject* module_ = nullptr;   // strong; kept for the process once initialised
    bool added_to_sys_modules_ = false;
    void* dropped_state_ = nullptr;  // module_'s state block before the last re-import
};

// A module's definition, made from its frame and its body: the create and
// exec slots, and no m_methods, since the exec step makes the functions in
// their place among the module's globals (so that a re-import after removal
// from sys.modules cannot put them back over the host's replacements).
//
//     PyMODINIT_FUNC PyInit_Tarvel(void) { return ModuleDefinition<frame, run_body>::init(); }
template <ModuleFrame& frame, void (*body)(PyObject* globals)>
class ModuleDefinition {
public:
    static PyObject* init() noexcept { return PyModuleDef_Init(&definition); }

private:
    static PyObject* create(PyObject* spec, PyModuleDef*) noexcept { return frame.create(spec); }
    static int exec(PyObject* module) noexcept { return frame.exec(module, body); }

    static inline PyModuleDef_Slot slots[] = {
        {Py_mod_create, reinterpret_cast<void*>(create)},
        {Py_mod_exec, reinterpret_cast<void*>(exec)},
        // Every interpreter must reach the create step, whose own check then
        // refuses all but the first.
        {Py_mod_multiple_interpreters, Py_MOD_PER_INTERPRETER_GIL_SUPPORTED},
        {0, nullptr},
    };

    static inline PyModuleDef definition = {
        .m_base = PyModuleDef_HEAD_INIT,
        .m_name = frame.name(),
        .m_doc = nullptr,
        .m_size = 0,
        .m_methods = nullptr,
        .m_slots = slots,
        .m_traverse = nullptr,
        .m_clear = nullptr,
        .m_free = nullptr,
    };
};

}  // namespace common
