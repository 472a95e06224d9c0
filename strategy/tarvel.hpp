// What the parts of the Tarvel module share: its namespace, its own
// get_dozen and the declarations of its functions (functions.def).
#pragma once

#include <Python.h>

#include "common/error.hpp"
#include "common/module_frame.hpp"
#include "common/names.hpp"
#include "common/objects.hpp"
#include "common/ref.hpp"

namespace tarvel {

using common::Handle;
using common::Name;
using common::Ref;

// The module's namespace (borrowed); raises when the module is not loaded.
PyObject* globals();

// A name of the module's namespace at the moment of the call.
inline Ref global(Name& name) { return common::global_in(globals(), name); }

// The module's own get_dozen (borrowed, kept for the process once made), so
// that the simulator can tell it by identity at each spin; NULL before.
PyObject* own_get_dozen() noexcept;

// ---- the module's functions (functions.def; the boundary of each adds its
// traceback entry) -------------------------------------------------------------

#define MODULE_FUNCTION(part, name, form)                                                                       \
    namespace part {                                                                                            \
    common::form##_function name;                                                                               \
    extern const char* const name##_text_signature; /* its method definition's doc */                           \
    }
#include "strategy/functions.def"
#undef MODULE_FUNCTION

namespace selection {  // selection/
// get_dozen's answer: 0, 1, 2 or 3 (raises what a comparison raises).
long dozen_of(Handle result);
}  // namespace selection

}  // namespace tarvel
