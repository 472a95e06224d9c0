// Names, look-ups and calls, as interpreted code would make them.
#pragma once

#include <Python.h>

#include <array>

#include "error.hpp"
#include "ref.hpp"

namespace common {

// An interned string made on first use and kept for the process.
class Name {
public:
    constexpr explicit Name(const char* text) noexcept : text_(text) {}
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    PyObject* get()
    {
        if (object_ == nullptr) object_ = check(PyUnicode_InternFromString(text_)).release();
        return object_;
    }
    const char* text() const noexcept { return text_; }

private:
    const char* text_;
    PyObject* object_ = nullptr;
};

// A global name of a module's namespace at the moment of the call: the
// namespace first, then the builtins; NameError when neither has it.
Ref lookup_global(PyObject* globals, Name& name);

inline Ref get_attribute(PyObject* object, Name& name) { return check(PyObject_GetAttr(object, name.get())); }

// callable(*args), by vectorcall with positional arguments only.
template <class... Args>
Ref call(PyObject* callable, Args... args)
{
    std::array<PyObject*, sizeof...(Args) + 1> argv{nullptr, args...};
    return check(PyObject_Vectorcall(callable, argv.data() + 1, sizeof...(Args) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                     nullptr));
}

// object.method(*args), the method looked up anew.
template <class... Args>
Ref call_method(PyObject* object, Name& method, Args... args)
{
    std::array<PyObject*, sizeof...(Args) + 1> argv{object, args...};
    return check(PyObject_VectorcallMethod(method.get(), argv.data(), (sizeof...(Args) + 1) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                           nullptr));
}

// sequence.append(item): straight onto an exact list, else by its method.
inline void append_to(PyObject* sequence, PyObject* item)
{
    if (PyList_CheckExact(sequence)) {
        check_status(PyList_Append(sequence, item));
        return;
    }
    static Name append{"append"};
    call_method(sequence, append, item);
}

// The interpreter's built-in function `name` (print, round, open ...),
// looked up in the builtins module at the call.
Ref builtin(Name& name);

// print(value): one line on the interpreter's standard output.
void print_line(PyObject* value);

}  // namespace common
