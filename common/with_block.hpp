// `with manager as entered: body` as the interpreter runs the block, and an
// except block's handled exception, for every such block of both modules.
#pragma once

#include <Python.h>

#include <type_traits>

#include "common/error.hpp"
#include "common/ref.hpp"

namespace common {

// Runs `body` as an except block runs its code: `error` is the exception
// being handled meanwhile, which sys.exc_info() answers and which the
// interpreter gives an error raised there as its __context__. The one
// handled before is back however the body ends.
void run_while_handling(Handle error, void (*run_body)(void*), void* body);

template <class Body>
void while_handling(Handle error, Body&& body)
{
    using BodyType = std::remove_reference_t<Body>;
    run_while_handling(
        error, [](void* given) { (*static_cast<BodyType*>(given))(); },
        const_cast<void*>(static_cast<const void*>(&body)));
}

// The block itself, one function for every body.
bool run_with(Handle manager, void (*run_body)(void*, Handle), void* body);

// with manager as entered: body(entered)
//
// __enter__ and __exit__ are looked up on the manager's type (as special
// methods are), __enter__ first; either missing raises the interpreter's
// TypeError before anything is called. After a clean body __exit__(None,
// None, None) runs and its answer is ignored. After a failed body
// __exit__(type, error, traceback) runs while that error is being handled:
// a true answer swallows the error, and the code goes on after the block
// (false is returned); otherwise the error goes on. An error of __exit__, or
// of its answer's truth, replaces the body's, which becomes its
// __context__. Returns true when the body ran to its end.
template <class Body>
bool with_block(Handle manager, Body&& body)
{
    using BodyType = std::remove_reference_t<Body>;
    return run_with(
        manager, [](void* given, Handle entered) { (*static_cast<BodyType*>(given))(entered); },
        const_cast<void*>(static_cast<const void*>(&body)));
}

}  // namespace common
