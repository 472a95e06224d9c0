// What the bet selection shares with the live run.
#pragma once

#include <Python.h>

#include "common/ref.hpp"

namespace tarvel::selection {

// `option` must be a str (a subclass too) whose text is exactly one of the
// option codes (bet_selection.cpp's table), case-sensitive. Anything else
// (None included) throws PythonError after setting ValueError
// "unknown option <repr>: expected one of <the codes, quoted, in order>".
void require_known_option(common::Handle option);

}  // namespace tarvel::selection
