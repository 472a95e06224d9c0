// Names, look-ups and calls, as interpreted code would make them.
//
// A global name is looked up as LOAD_GLOBAL looks it up, at the moment of
// use: the module's namespace first, then the module's builtins, so that a
// host that replaces or shadows it (Tarvel.print = quiet, or builtins.round
// replaced) is obeyed. That holds for the module's own functions, the
// modules it imported and the built-in functions alike.
// The builtins are the module's own, as a function made by its execute step
// keeps them: the dictionary of the __builtins__ set then, whatever the
// caller's frame uses and whatever Tarvel.__builtins__ holds later.
#pragma once

#include <Python.h>

#include <array>

#include "common/error.hpp"
#include "common/ref.hpp"

namespace common {

// An interned string kept for the process. Every name declared at namespace
// scope is made when the module executes (intern_all), so that code which
// must not allocate (a dict watcher) can compare with it; a name declared
// inside a function is made at its first use.
class Name {
public:
    explicit Name(const char* text) noexcept : text_(text), next_(registered_) { registered_ = this; }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    PyObject* get() const
    {
        if (object_ == nullptr) object_ = check(PyUnicode_InternFromString(text_)).release();
        return object_;
    }
    operator Handle() const { return get(); }

    // The interned object, or nullptr if it is not made yet; never allocates.
    PyObject* made() const noexcept { return object_; }

    // Makes every name declared so far; throws on failure.
    static void intern_all();
    const char* text() const noexcept { return text_; }

private:
    const char* text_;
    mutable PyObject* object_ = nullptr;
    Name* next_;
    // Zero-initialised before any name's constructor runs.
    static inline Name* registered_ = nullptr;
};

// The built-in functions the modules call, the module both import, and the
// methods of the everyday objects both use.
namespace names {
inline Name open{"open"};
inline Name print{"print"};
inline Name round{"round"};
inline Name str_min{"min"};  // a macro of the Windows headers
inline Name str_max{"max"};  // a macro of the Windows headers
inline Name str_int{"int"};  // a keyword
inline Name range{"range"};
inline Name len{"len"};
inline Name reversed{"reversed"};
inline Name list{"list"};
inline Name str___enter__{"__enter__"};  // a reserved name
inline Name str___exit__{"__exit__"};    // a reserved name
// Local variables, named in the error of one used unbound.
inline Name str_found{"found"};
inline Name str_lines{"lines"};
inline Name str_due{"due"};
inline Name str_old{"old"};
inline Name os{"os"};
inline Name append{"append"};
inline Name close{"close"};
}  // namespace names

// The module's builtins dictionary (borrowed); in a module without a frame,
// the running code's.
Handle builtins_namespace();

// Whether `value` is the interpreter's own built-in function `name` (not a
// replacement), for a fast path that may stand in for it only then. Never
// allocates or fails.
bool is_interpreter_builtin(PyObject* value, const Name& name) noexcept;

// Raises the interpreter's UnboundLocalError for the local `local`: a
// variable of the module's code that a swallowed error left unassigned.
[[noreturn]] void raise_unbound_local(Name& local);

// A name of a module's namespace at the moment of the call: the namespace
// first, then the module's builtins; NameError when neither has it.
Ref global_in(Handle globals, Name& name);

// The built-in function `name` as the module's code finds it now: the
// module's namespace first (a name there shadows the built-in), then the
// module's builtins. In a module without a frame, the builtins alone.
Ref builtin(Name& name);

inline Ref get_attribute(Handle object, Name& name) { return check(PyObject_GetAttr(object, name.get())); }

// callable(*args), by vectorcall with positional arguments only.
template <class... Args>
Ref call(Handle callable, const Args&... args)
{
    std::array<PyObject*, sizeof...(Args) + 1> argv{nullptr, Handle(args).get()...};
    return check(PyObject_Vectorcall(callable, argv.data() + 1, sizeof...(Args) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                     nullptr));
}

// callable(*args, keyword=value): one keyword argument after the positional ones.
template <class... Args>
Ref call_with_keyword(Handle callable, Name& keyword, Handle value, const Args&... args)
{
    std::array<PyObject*, sizeof...(Args) + 2> argv{nullptr, Handle(args).get()..., value.get()};
    Ref keywords = check(PyTuple_Pack(1, keyword.get()));
    return check(PyObject_Vectorcall(callable, argv.data() + 1, sizeof...(Args) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                     keywords.get()));
}

// object.method(*args), the method looked up anew.
template <class... Args>
Ref call_method(Handle object, Name& method, const Args&... args)
{
    std::array<PyObject*, sizeof...(Args) + 1> argv{object.get(), Handle(args).get()...};
    return check(PyObject_VectorcallMethod(method.get(), argv.data(),
                                           (sizeof...(Args) + 1) | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
}

// print(value): one line on the interpreter's standard output.
inline void print_line(Handle value) { call(builtin(names::print), value); }

}  // namespace common
