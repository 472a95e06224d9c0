// What the bet selection shares with the live run.
#pragma once

#include <Python.h>

#include "common/ref.hpp"

namespace tarvel {

// The option codes "FTW", "FTTL", "SDFTD", "SDFLD": `option` must be a str
// (a subclass too) whose text is exactly one of them, case-sensitive.
// Anything else (None included) throws PythonError after setting
// ValueError "unknown option <repr>: expected one of 'FTW', 'FTTL', 'SDFTD', 'SDFLD'".
void require_known_option(common::Handle option);

}  // namespace tarvel
