// The one shape of a module function's boundary.
//
//     constexpr common::EntryPoint simulator_entry{"Tarvel.Tarvel_Simulator",
//                                                  {"base_unit", "initial_balance", "goal", "max_loss"}};
//
//     PyObject* Tarvel_Simulator(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
//     {
//         return simulator_entry.call(args, nargs, kwnames,
//                                     [](Handle base_unit, Handle initial_balance, Handle goal, Handle max_loss) {
//                                         ...
//                                     });
//     }
//
// An entry point knows its qualified name, its parameters (their number is
// the list's size; the trailing ones after `required` have defaults) and
// where it is defined, which its traceback entry names. The body gets every
// parameter by name as a borrowed reference (an omitted optional one is
// null) and returns a Ref; whatever it throws becomes the interpreter's
// exception with the entry's traceback entry added.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>
#include <utility>
#include <version>
#if __has_include(<source_location>)
#include <source_location>
#endif

#include "common/arguments.hpp"
#include "common/error.hpp"
#include "common/ref.hpp"
#include "common/traceback.hpp"

namespace common {

#ifdef __cpp_lib_source_location
using SourceLocation = std::source_location;
#else
// A standard library without std::source_location (libstdc++ under clang
// before 15): the same two facts, from the builtins it is made of.
class SourceLocation {
public:
    static constexpr SourceLocation current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) noexcept
    {
        return SourceLocation(file, line);
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr unsigned line() const noexcept { return line_; }

private:
    constexpr SourceLocation(const char* file, unsigned line) noexcept : file_(file), line_(line) {}
    const char* file_;
    unsigned line_;
};
#endif

// The build has the compiler write source paths from the repository root
// with forward slashes (strategy/selection/dozens.cpp), so that a traceback
// names the file alike in any checkout and on either platform; an absolute
// path or a backslash means the build lost that setting.
constexpr bool is_repository_path(const char* path) noexcept
{
    if (path[0] == '\0' || path[0] == '/' || path[1] == ':') return false;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '\\') return false;
    }
    return true;
}

// "get_dozen" of "Tarvel.get_dozen": the name the calling errors use.
constexpr const char* unqualified(const char* qualified) noexcept
{
    const char* name = qualified;
    for (const char* c = qualified; *c != '\0'; ++c) {
        if (*c == '.') name = c + 1;
    }
    return name;
}

// The doc of a function's method definition that carries only its text
// signature, "name(a, b, c=False)\n--\n\n", as Argument Clinic writes
// them: the interpreter makes __text_signature__ "(a, b, c=False)" of it
// (inspect.signature and help() read that) and __doc__ None, the text after
// the marker being empty. Written at compile time from the entry point's
// parameter list, so the two cannot differ.
class TextSignature {
public:
    static constexpr std::size_t capacity = 192;

    consteval TextSignature(const char* name, const char* const* parameters, std::size_t count,
                            std::size_t required, const char* default_text)
    {
        append(name);
        append("(");
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) append(", ");
            append(parameters[i]);
            if (i >= required) {
                append("=");
                append(default_text);
            }
        }
        // One parameter: one positional argument, as METH_O takes it.
        if (count == 1) append(", /");
        append(")\n--\n\n");
    }

    constexpr const char* text() const noexcept { return text_; }

private:
    consteval void append(const char* piece)
    {
        for (; *piece != '\0'; ++piece) {
            if (length_ + 1 >= capacity) throw "text signature longer than its buffer";  // stops the compilation
            text_[length_++] = *piece;
        }
    }

    char text_[capacity]{};
    std::size_t length_ = 0;
};

template <std::size_t Count>
class EntryPoint {
public:
    // `default_text`: how a plain def writes the default of each parameter
    // after the first `required` ones.
    consteval EntryPoint(const char* qualified_name, const char* const (&parameters)[Count],
                         std::size_t required = Count, const char* default_text = nullptr,
                         SourceLocation where = SourceLocation::current())
        : site_{qualified_name, where.file_name(), static_cast<int>(where.line())}, required_(required),
          text_signature_(unqualified(qualified_name), parameters, Count, required, default_text ? default_text : "")
    {
        for (std::size_t i = 0; i < Count; ++i) parameters_[i] = parameters[i];
        if (required > Count) throw "more parameters required than there are";  // stops the compilation
        if ((required < Count) != (default_text != nullptr)) throw "a default's text for the optional parameters only";
        if (!is_repository_path(site_.file)) throw "source path not relative to the repository root";
    }

    // The keyword-accepting form (METH_FASTCALL | METH_KEYWORDS).
    template <class Body>
    PyObject* call(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, Body&& body) const noexcept
    {
        return guarded_call(site_, [&] {
            std::array<PyObject*, Count> given;  // borrowed from the call
            const Signature signature{unqualified(site_.name), parameters_.data(), static_cast<Py_ssize_t>(Count),
                                      static_cast<Py_ssize_t>(required_)};
            parse_arguments(signature, args, nargs, kwnames, given.data());
            return [&]<std::size_t... I>(std::index_sequence<I...>) {
                return body(Handle(given[I])...);
            }(std::make_index_sequence<Count>{});
        });
    }

    // The one-argument form (METH_O), whose calling form the interpreter checks.
    template <class Body>
    PyObject* call(PyObject* argument, Body&& body) const noexcept
    {
        static_assert(Count == 1, "a one-argument function has one parameter");
        return guarded_call(site_, [&] { return body(Handle(argument)); });
    }

    // The method definition's doc (ml_doc).
    constexpr const char* text_signature() const noexcept { return text_signature_.text(); }

private:
    TracebackSite site_;
    std::array<const char*, Count> parameters_{};
    std::size_t required_;
    TextSignature text_signature_;
};

}  // namespace common
