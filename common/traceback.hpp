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

// Adds one entry to the pending exception's traceback. Never fails: if the
// entry cannot be made, the original exception stays set unchanged.
void add_traceback_entry(const TracebackSite& site) noexcept;

}  // namespace common
