// What the parts of the installer module share: its namespace.
#pragma once

#include <Python.h>

#include "common/error.hpp"
#include "common/names.hpp"
#include "common/ref.hpp"

namespace installer {

using common::call;
using common::call_method;
using common::check;
using common::check_status;
using common::get_attribute;
using common::Handle;
using common::Name;
using common::Ref;

// The module's namespace (borrowed); raises when the module is not loaded.
PyObject* globals();

// A name of the module's namespace at the moment of the call.
inline Ref global(Name& name) { return common::global_in(globals(), name); }

}  // namespace installer
