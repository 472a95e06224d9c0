// The live statistics window's feed.
#pragma once

#include <Python.h>

#include "common/ref.hpp"

namespace tarvel::live {

// window.update_graph(title, spins, balances, stake), then at once
// window.keep_alive(): the run owns the only thread, so the window handles
// its events only when the run lets it. The lists are handed on as they are.
void publish(common::Handle window, common::Handle title, common::Handle spins, common::Handle balances,
             common::Handle stake);

}  // namespace tarvel::live
