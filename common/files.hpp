// `with open(...) as file:` as the interpreter runs the block.
#pragma once

#include <Python.h>

#include "common/names.hpp"
#include "common/ref.hpp"
#include "common/with_block.hpp"

namespace common {

// open(path[, mode]), `open` looked up as the module's code finds it (a
// host may replace it); an empty `mode` leaves the argument out.
inline Ref opened(Handle path, Handle mode)
{
    Ref opener = builtin(names::open);
    return mode.get() == nullptr ? call(opener, path) : call(opener, path, mode);
}

// with open(path[, mode]) as file: body(file)
//
// The block is with_block's: a real file closes however the body ends, and
// a replaced open's object gets its own __enter__ and __exit__. Returns
// true when the body ran to its end, false when __exit__ swallowed its
// error and the code goes on after the block.
template <class Body>
bool with_open(Handle path, Handle mode, Body&& body)
{
    return with_block(opened(path, mode), body);
}

}  // namespace common
