// Every name and text the Add_strategy_Tarvel module looks up, calls or
// writes, but the four texts it installs (ui_texts.hpp); called as the
// strategy's are (strategy/names.hpp): a name by its text, or `str_` and
// its text where that cannot be a C++ name; a text by `str_` and its text.
//
// Each is an interned str made when the module executes (Name::intern_all,
// before its body runs) and kept for the owner interpreter. They are never
// used in another interpreter: after a finalization the module frame
// refuses the new interpreter, so no call of the module runs there. The
// built-ins it calls and `os` are common::names, shared with the strategy.
#pragma once

#include "common/names.hpp"

namespace installer::names {

using common::Name;

// ---- the modules it imports --------------------------------------------------
using common::names::os;
inline Name sys{"sys"};
// OSError's attribute (the rewrite imports errno, tempfile and, on Windows,
// nt by their literal names, which the PyInstaller hook lists)
inline Name str_errno{"errno"};

// ---- its own functions (functions.def) and the globals its body binds --------------------------
#define MODULE_FUNCTION(part, name, form) inline Name name{#name};
#include "installer/functions.def"
#undef MODULE_FUNCTION
inline Name code1{"code1"}, code2{"code2"}, code3{"code3"}, code4{"code4"};
inline Name base_path{"base_path"}, file_path_html{"file_path_html"}, file_path_js{"file_path_js"};
inline Name str___file__{"__file__"};
inline Name str__MEIPASS{"_MEIPASS"};  // sys._MEIPASS, in a one-file bundle

// ---- attributes and methods of other objects -------------------------------------
// os.path and os
inline Name path{"path"}, abspath{"abspath"}, dirname{"dirname"}, join{"join"}, realpath{"realpath"};
inline Name stat{"stat"}, chown{"chown"}, chmod{"chmod"}, replace{"replace"}, remove{"remove"}, fsync{"fsync"};
inline Name listxattr{"listxattr"}, getxattr{"getxattr"}, setxattr{"setxattr"}, removexattr{"removexattr"};
inline Name st_mode{"st_mode"}, st_nlink{"st_nlink"}, st_uid{"st_uid"}, st_gid{"st_gid"};
inline Name mkstemp{"mkstemp"};  // tempfile.mkstemp
// files and strs
inline Name readlines{"readlines"}, read{"read"}, write{"write"}, flush{"flush"}, fileno{"fileno"};
inline Name endswith{"endswith"}, rstrip{"rstrip"};
// OSError (and str_errno) and the errno module's codes
inline Name filename{"filename"}, filename2{"filename2"};
inline Name str_EROFS{"EROFS"}, str_EBUSY{"EBUSY"}, str_EXDEV{"EXDEV"}, str_ENOTSUP{"ENOTSUP"}, str_EOPNOTSUPP{"EOPNOTSUPP"};
inline Name str_ENOSPC{"ENOSPC"}, str_EDQUOT{"EDQUOT"};

// ---- texts ----------------------------------------------------------------------
inline Name str_index_html{"index.html"}, str_scripts_js{"scripts.js"};
inline Name str_r{"r"}, str_w{"w"}, str_ab{"ab"}, str_rb{"rb"}, str_wb{"wb"};
inline Name str_line_feed{"\n"};
inline Name str_empty{""};

}  // namespace installer::names
