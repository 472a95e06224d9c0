// Unpacking into a fixed number of names, as `a, b = value` does it.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>

#include "common/ref.hpp"

namespace common {

// Fills targets[0..count) from `value`, with the interpreter's errors: a
// TypeError for a value that cannot be iterated, a ValueError for too few
// or too many items.
void unpack_into(Handle value, Ref* targets, Py_ssize_t count);

// The items as a fresh array, which nothing else sees before all came.
template <std::size_t Count>
std::array<Ref, Count> unpack(Handle value)
{
    std::array<Ref, Count> items;
    unpack_into(value, items.data(), static_cast<Py_ssize_t>(Count));
    return items;
}

}  // namespace common
