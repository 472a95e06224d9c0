// What a module binary holds for the process besides its names, in one
// place: the module frame fills it when the module executes and empties it
// when that fails; the look-ups and the traceback entries read it. Each
// module binary has its own; in a module without a frame (the test probe)
// it stays empty.
#pragma once

#include <Python.h>

namespace common {

struct ModuleState {
    // The module's namespace, borrowed from the module the frame keeps for
    // the process: the globals of its traceback entries' frames.
    PyObject* globals = nullptr;
    // The dictionary of the __builtins__ set by the execute step, a strong
    // reference kept with the module: the module's builtins, as a function
    // of a plain module keeps them.
    PyObject* builtins = nullptr;
    // The builtins module's own method table (static in the interpreter),
    // which tells its functions from replacements; null when unknown.
    const PyMethodDef* interpreter_functions = nullptr;
};

inline constinit ModuleState module_state{};

}  // namespace common
