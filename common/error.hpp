// The error convention shared by both modules.
//
// Inside a module function, a failing C-API call leaves the interpreter's
// exception set and throws PythonError; destructors release what was owned.
// The function's boundary (guarded_call) catches it, adds the module's
// traceback entry once, and returns NULL to the interpreter. No C++ exception
// ever crosses into the interpreter.
#pragma once

#include <Python.h>

#include <cassert>
#include <new>

#include "common/exiting_thread.hpp"
#include "common/ref.hpp"
#include "common/traceback.hpp"

namespace common {

// Thrown after the interpreter's exception has been set. A throw without
// one would turn into the interpreter's SystemError far from its cause:
// builds with assertions (the sanitizer build) stop at the throw instead.
struct PythonError {};

[[noreturn]] inline void throw_python_error()
{
    assert(PyErr_Occurred() != nullptr && "a PythonError needs the interpreter's exception set");
    throw PythonError{};
}

// A new reference from the C API, or the pending exception.
inline Ref check(PyObject* new_reference)
{
    if (new_reference == nullptr) throw_python_error();
    return Ref::steal(new_reference);
}

// A status code from the C API (negative on failure).
inline int check_status(int status)
{
    if (status < 0) throw_python_error();
    return status;
}

// The interpreter's truth test, which may fail.
inline bool truth(Handle object) { return check_status(PyObject_IsTrue(object)) != 0; }

// Translates whatever the body throws into the interpreter's exception.
// Returns false when an exception is now set.
template <class Body>
bool run_translating(Body&& body) noexcept
{
    try {
        body();
        return true;
    } catch (const PythonError&) {
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (...) {
        // Also the forced unwind of a thread the interpreter is ending,
        // which must not be swallowed.
        park_unless_thread_holds_interpreter();
        PyErr_SetString(PyExc_SystemError, "unexpected C++ exception");
    }
    return false;
}

// Raises the pending exception with `handled` as its __context__, as an
// error raised while `handled` is being handled (an except block, a with
// block's exit) gets it.
[[noreturn]] inline void raise_in_context_of(Ref handled)
{
    PyObject* error = PyErr_GetRaisedException();
    if (error != handled.get()) PyException_SetContext(error, handled.release());
    PyErr_SetRaisedException(error);
    throw_python_error();
}

// The boundary of a module function: runs the body, which returns a Ref,
// and on any failure adds the traceback entry of `site` and returns NULL.
template <class Body>
PyObject* guarded_call(const TracebackSite& site, Body&& body) noexcept
{
    PyObject* result = nullptr;
    if (run_translating([&] { result = body().release(); })) return result;
    add_traceback_entry(site);
    return nullptr;
}

}  // namespace common
