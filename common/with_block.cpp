#include "common/with_block.hpp"

#include <utility>

#include "common/names.hpp"

namespace common {
namespace {

// Puts `outer` back as the exception handled, as the end of an except block
// does. PyErr_GetHandledException answered it from the innermost code that
// handles one: it may be a generator's caller's, showing through the
// generator's own empty slot, which is then left empty, so that the
// generator does not keep it when resumed elsewhere. (A null `outer` is
// seen again: every slot was empty.)
void restore_handled(PyObject* outer) noexcept
{
    PyErr_SetHandledException(Py_None);
    Ref seen = Ref::steal(PyErr_GetHandledException());
    if (seen.get() != outer) PyErr_SetHandledException(outer);
}

// The special method `name` of the manager's type, bound as a descriptor
// binds it; empty (no error) when the type has none. The instance's own
// attributes and __getattr__ take no part, as for the interpreter's look-up.
Ref special_method(Handle manager, Name& name)
{
    PyTypeObject* type = Py_TYPE(manager.get());
    Ref found = Ref::borrow(_PyType_Lookup(type, name.get()));
    if (!found) return found;
    descrgetfunc bind = Py_TYPE(found.get())->tp_descr_get;
    if (bind == nullptr) return found;
    return check(bind(found.get(), manager.get(), reinterpret_cast<PyObject*>(type)));
}

[[noreturn]] void refuse_manager(Handle manager, bool has_enter)
{
    const char* type_name = Py_TYPE(manager.get())->tp_name;
    if (has_enter) {
        PyErr_Format(PyExc_TypeError,
                     "'%.200s' object does not support the context manager protocol (missed __exit__ method)",
                     type_name);
    } else {
        PyErr_Format(PyExc_TypeError, "'%.200s' object does not support the context manager protocol", type_name);
    }
    throw_python_error();
}

}  // namespace

void run_while_handling(Handle error, void (*run_body)(void*), void* body)
{
    Ref outer = Ref::steal(PyErr_GetHandledException());
    PyErr_SetHandledException(error);
    const bool done = run_translating([&] { run_body(body); });
    restore_handled(outer.get());
    if (!done) throw_python_error();
}

bool run_with(Handle manager, void (*run_body)(void*, Handle), void* body)
{
    Ref enter = special_method(manager, names::str___enter__);
    if (!enter) refuse_manager(manager, false);
    Ref exit = special_method(manager, names::str___exit__);
    if (!exit) refuse_manager(manager, true);
    // What __enter__ returned stays bound, as the block's target stays bound
    // after the block.
    Ref entered = check(PyObject_CallNoArgs(enter.get()));
    enter = Ref{};
    if (run_translating([&] { run_body(body, Handle(entered)); })) {
        call(exit, Py_None, Py_None, Py_None);
        return true;
    }
    Ref error = Ref::steal(PyErr_GetRaisedException());
    bool swallowed = false;
    while_handling(error, [&] {
        Ref traceback = Ref::steal(PyException_GetTraceback(error.get()));
        Ref answer = call(exit, reinterpret_cast<PyObject*>(Py_TYPE(error.get())), error,
                          traceback ? traceback.get() : Py_None);
        swallowed = truth(answer);
    });
    if (swallowed) return false;
    PyErr_SetRaisedException(error.release());
    throw_python_error();
}

}  // namespace common
