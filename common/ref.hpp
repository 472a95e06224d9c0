// Owned references to interpreter objects.
#pragma once

#include <Python.h>

#include <utility>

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
    ~Ref() { Py_XDECREF(object_); }

    // Lends the reference; the caller must not release it.
    PyObject* get() const noexcept { return object_; }
    // Hands the reference over to the caller (usually the interpreter).
    PyObject* release() noexcept { return std::exchange(object_, nullptr); }
    void reset() noexcept { Py_CLEAR(object_); }
    explicit operator bool() const noexcept { return object_ != nullptr; }

private:
    explicit Ref(PyObject* object) noexcept : object_(object) {}
    PyObject* object_ = nullptr;
};

}  // namespace common
