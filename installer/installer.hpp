// What the parts of the installer module share: its namespace.
#pragma once

#include <Python.h>

#include "../common/error.hpp"
#include "../common/names.hpp"
#include "../common/ref.hpp"

namespace installer {

using common::Name;
using common::Ref;

// The module's namespace (borrowed); raises when the module is not loaded.
PyObject* globals();

// A global of the module's namespace at the moment of the call, then the
// builtins (open, print), as the module's own code would look it up.
inline Ref global(Name& name) { return common::lookup_global(globals(), name); }

}  // namespace installer
