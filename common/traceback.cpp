#include "common/traceback.hpp"

#include <frameobject.h>  // PyFrame_New

#include "common/module_state.hpp"
#include "common/ref.hpp"

namespace common {

void add_traceback_entry(const TracebackSite& site) noexcept
{
    // Building the frame must neither see nor clobber the pending exception.
    Ref pending = Ref::steal(PyErr_GetRaisedException());
    if (!pending) return;  // no exception to add the entry to; every caller has one set

    // The module's namespace; before there is one, a dict of its own.
    Ref globals = Ref::borrow(module_state.globals);
    if (!globals) globals = Ref::steal(PyDict_New());
    Ref code, frame;
    if (globals) code = Ref::steal(reinterpret_cast<PyObject*>(PyCode_NewEmpty(site.file, site.name, site.line)));
    if (code) {
        frame = Ref::steal(reinterpret_cast<PyObject*>(PyFrame_New(
            PyThreadState_Get(), reinterpret_cast<PyCodeObject*>(code.get()), globals.get(), nullptr)));
    }
    PyErr_Clear();  // an entry that cannot be built is dropped, not reported

    PyErr_SetRaisedException(pending.release());
    if (frame) PyTraceBack_Here(reinterpret_cast<PyFrameObject*>(frame.get()));
}

}  // namespace common
