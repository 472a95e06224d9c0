// The live statistics window's feed.
#pragma once

#include <Python.h>

namespace tarvel::live {

// window.update_graph(title, spins, balances, stake), then at once
// window.keep_alive(): the run owns the only thread, so the window handles
// its events only when the run lets it. The lists are handed on as they are.
void publish(PyObject* window, PyObject* title, PyObject* spins, PyObject* balances, PyObject* stake);

}  // namespace tarvel::live
