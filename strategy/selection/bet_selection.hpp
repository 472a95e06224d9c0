// What the bet selection shares with the live run.
#pragma once

#include <Python.h>

#include "common/ref.hpp"

namespace tarvel::selection {

// `option == code` must hold for one of the option codes, asked in the order
// of bet_selection.cpp's table (an exact str compares its characters). When
// none does, throws PythonError after setting ValueError
// "unknown option <repr>: expected one of <the codes, quoted, in order>";
// an exception raised by the option's == or its answer's truth goes through.
void require_known_option(common::Handle option);

}  // namespace tarvel::selection
