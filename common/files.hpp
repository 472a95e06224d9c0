// `with open(...) as file:` as the interpreter runs the block.
#pragma once

#include <Python.h>

#include <type_traits>
#include <utility>

#include "common/error.hpp"
#include "common/names.hpp"
#include "common/ref.hpp"

namespace common {

// The block itself, one function for every body: the body comes as a plain
// function and its object. (A template per body would compile each error
// path once for each caller, most of them with bodies that cannot fail.)
inline void run_with_open(Handle path, Handle mode, void (*run_body)(void*, Handle), void* body)
{
    Ref opener = builtin(names::open);
    Ref file = mode.get() == nullptr ? call(opener, path) : call(opener, path, mode);
    if (run_translating([&] { run_body(body, Handle(file)); })) {
        call_method(file, names::close);
        return;
    }
    Ref body_error = Ref::steal(PyErr_GetRaisedException());
    Ref closed = Ref::steal(PyObject_CallMethodNoArgs(file.get(), names::close.get()));
    if (!closed) raise_in_context_of(std::move(body_error));
    PyErr_SetRaisedException(body_error.release());
    throw_python_error();
}

// with open(path[, mode]) as file: body(file)
//
// `open` is the interpreter's built-in; an empty `mode` leaves the argument
// out. The file is closed however the body ends. A close that fails after a
// clean body raises its error; after a failed body its error replaces the
// body's, which becomes its __context__ (file.__exit__ does the same).
template <class Body>
void with_open(Handle path, Handle mode, Body&& body)
{
    using BodyType = std::remove_reference_t<Body>;
    run_with_open(
        path, mode, [](void* given, Handle file) { (*static_cast<BodyType*>(given))(file); },
        const_cast<void*>(static_cast<const void*>(&body)));
}

}  // namespace common
