#include "common/traceback.hpp"

#include <frameobject.h>  // PyFrame_New

#include "common/ref.hpp"

namespace common {
namespace {
PyObject* traceback_globals = nullptr;  // borrowed from the module kept for the process
}

void set_traceback_globals(PyObject* globals) noexcept { traceback_globals = globals; }

void add_traceback_entry(const TracebackSite& site) noexcept
{
    // Building the frame must neither see nor clobber the pending exception.
    Ref pending = Ref::steal(PyErr_GetRaisedException());
    if (!pending) return;

    Ref globals = Ref::borrow(traceback_globals);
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
