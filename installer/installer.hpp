// What the parts of the installer module share: its namespace and the
// declarations of its functions (functions.def).
#pragma once

#include <Python.h>

#include "common/error.hpp"
#include "common/module_frame.hpp"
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

// ---- the module's functions (functions.def; the boundary of each adds its
// traceback entry) -------------------------------------------------------------

#define MODULE_FUNCTION(part, name, form)                                                                       \
    namespace part {                                                                                            \
    common::form##_function name;                                                                               \
    extern const char* const name##_text_signature; /* its method definition's doc */                           \
    }
#include "installer/functions.def"
#undef MODULE_FUNCTION
