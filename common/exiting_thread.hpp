// What the modules' cleanups do on a thread that the interpreter is ending.
//
// A daemon thread that asks for the interpreter back once finalization has
// begun is ended where it waits (CPython 3.12's take_gil calls
// PyThread_exit_thread). On Linux that is pthread_exit, a forced unwind that
// runs the C++ cleanups of every frame it crosses, ours included, while the
// thread has no thread state and the main thread may be tearing the
// interpreter down. Such a cleanup must touch nothing of the interpreter: no
// reference count, no exception, no dict watch. It parks the thread instead,
// as CPython 3.14 does with threads that want the interpreter after its end:
// the thread sleeps until the process exits, its frames and what they point
// to left as they are, so that nothing the main thread may still read (the
// calls in progress that a dict watcher walks) goes away under it. On
// Windows the thread is ended without unwinding and no cleanup runs.
#pragma once

#include <Python.h>

namespace common {

// Does this thread hold the interpreter (a thread state of its own)? Every
// module function runs with one; only a forced unwind at the interpreter's
// end runs our code without.
inline bool thread_holds_interpreter() noexcept { return _PyThreadState_UncheckedGet() != nullptr; }

// Never returns: the thread sleeps until the process ends. It is not
// declared [[noreturn]]: before a call that never returns, a sanitizer build
// clears the marks of the stack below it, and under a forced unwind that
// stack still holds the marks of the frames being unwound, which the
// clearing's own first write meets as an overflow.
void park_exiting_thread() noexcept;

// The first line of a cleanup that touches the interpreter.
inline void park_unless_thread_holds_interpreter() noexcept
{
    if (!thread_holds_interpreter()) park_exiting_thread();
}

}  // namespace common
