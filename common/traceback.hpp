// Traceback entries for exceptions leaving a module's function.
#pragma once

#include <Python.h>

namespace common {

// Where an entry points: the qualified name shown ("Tarvel.get_dozen",
// "init Tarvel"), the source file and line.
struct TracebackSite {
    const char* name;
    const char* file;
    int line;
};

// The namespace that the entries' frames use as their globals (the module's
// dictionary); without one the interpreter's builtins stand in.
void set_traceback_globals(PyObject* globals) noexcept;

// Adds one entry to the pending exception's traceback. Never fails: if the
// entry cannot be made, the original exception stays set unchanged.
void add_traceback_entry(const TracebackSite& site) noexcept;

}  // namespace common
