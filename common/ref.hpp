// Owned and borrowed references to interpreter objects.
#pragma once

#include <Python.h>

#include <utility>

#include "common/exiting_thread.hpp"

namespace common {

// Owns one strong reference. Ownership is taken only through steal() or
// borrow(), never by an implicit conversion; copying increments the count.
class Ref {
public:
    Ref() noexcept = default;

    static Ref steal(PyObject* object) noexcept { return Ref(object); }
    static Ref borrow(PyObject* object) noexcept
    {
        Py_XINCREF(object);
        return Ref(object);
    }

    Ref(const Ref& other) noexcept : object_(other.object_) { Py_XINCREF(object_); }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref()
    {
        // An immortal object's count is never written (small ints, None,
        // the bools: most of what a spin handles), so it needs no thread
        // state, and the look for one is spared.
        if (object_ == nullptr || _Py_IsImmortal(object_)) return;
        park_unless_thread_holds_interpreter();
        Py_DECREF(object_);
    }

    // Lends the reference; the caller must not release it.
    PyObject* get() const noexcept { return object_; }
    // Hands the reference over to the caller (usually the interpreter).
    PyObject* release() noexcept { return std::exchange(object_, nullptr); }
    explicit operator bool() const noexcept { return object_ != nullptr; }

private:
    explicit Ref(PyObject* object) noexcept : object_(object) {}
    PyObject* object_ = nullptr;
};

// A borrowed reference: what a helper takes when it only uses an object for
// the length of the call. Both a raw pointer and a Ref convert to it, so a
// call site passes either as it stands; it converts back to the pointer for
// the C API. It never owns: the caller keeps the object alive, which a
// temporary Ref passed as an argument does until the call has returned.
// Never store a Handle made from a temporary.
class Handle {
public:
    Handle(PyObject* object) noexcept : object_(object) {}
    Handle(const Ref& owner) noexcept : object_(owner.get()) {}

    PyObject* get() const noexcept { return object_; }
    operator PyObject*() const noexcept { return object_; }

private:
    PyObject* object_;
};

}  // namespace common
