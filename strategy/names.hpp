// Every name and text the Tarvel module looks up, calls or hands on.
//
// Each is an interned str made when the module executes (Name::intern_all,
// before its body or any watcher runs) and kept for the owner interpreter.
// They are never used in another interpreter: after a finalization the
// module frame refuses the new interpreter, so no call of the module runs
// there. The built-ins the code calls (open, print, round, min, max, int,
// range, len) are common::names, shared with the installer.
#pragma once

#include "common/names.hpp"

namespace tarvel::names {

using common::Name;

// ---- the modules its body imports, as bound in its namespace ----------------
inline Name Kestrune{"Kestrune"};
inline Name time{"time"};
inline Name datetime{"datetime"};  // the class, from datetime import datetime
using common::names::os;  // the installer imports it too
inline Name Percentages{"Percentages"};
inline Name json{"json"};
inline Name pyautogui{"pyautogui"};
inline Name Live_Graph{"Live_Graph"};

// ---- its own functions (functions.def), looked up in its namespace at each call
#define MODULE_FUNCTION(part, name, form) inline Name name{#name};
#include "strategy/functions.def"
#undef MODULE_FUNCTION

// ---- the host's operations (Kestrune.<operation>) -------------------------------
inline Name max_bets{"max_bets"};
inline Name is_light{"is_light"};
inline Name can_I_bet{"can_I_bet"};
inline Name bet_time_closed{"bet_time_closed"};
inline Name result_check{"result_check"};
inline Name get_base_units{"get_base_units"};
inline Name click_at_base_unit{"click_at_base_unit"};
inline Name click_on_twelve{"click_on_twelve"};
inline Name click_on_black{"click_on_black"};
inline Name click_at_undo{"click_at_undo"};
inline Name click_at_double{"click_at_double"};
inline Name click_at{"click_at"};
inline Name optimize_bet_placement{"optimize_bet_placement"};
inline Name find_best_combination{"find_best_combination"};
inline Name mute{"mute"};
inline Name speak_message{"speak_message"};
inline Name format_time{"format_time"};
inline Name save_balance{"save_balance"};
inline Name save_data{"save_data"};
inline Name send_email{"send_email"};

// ---- attributes and methods of other objects -------------------------------------
inline Name sleep{"sleep"};                   // time.sleep
inline Name spin_wheel{"spin_wheel"};         // Percentages.spin_wheel
inline Name size{"size"};                     // pyautogui.size
inline Name LiveGraph{"LiveGraph"};           // Live_Graph.LiveGraph
inline Name update_graph{"update_graph"};     // the statistics window's
inline Name keep_alive{"keep_alive"};
inline Name load{"load"};                     // json.load
inline Name path{"path"};                     // os.path and its join
inline Name join{"join"};
inline Name stat{"stat"};                     // os.stat(...).st_size
inline Name st_size{"st_size"};
inline Name makedirs{"makedirs"};
inline Name environment{"environ"};           // os.environ and its get
inline Name get{"get"};                       // also dict.get of the settings
inline Name now{"now"};                       // datetime.now().date().strftime
inline Name date{"date"};
inline Name strftime{"strftime"};
inline Name run{"run"};                       // the statistics window's main loop
inline Name items{"items"};                   // dict.items
inline Name remove{"remove"};                 // list.remove
inline Name index{"index"};                   // list.index
inline Name divmod{"divmod"};                 // the built-in, for the pause countdown

// ---- keyword arguments and keys ---------------------------------------------------
inline Name exist_ok{"exist_ok"};
inline Name from_addr{"from_addr"};
inline Name appdata{"APPDATA"};
inline Name pause{"pause"};
inline Name mins{"mins"};
inline Name options_Tarvel{"options_Tarvel"};

// ---- texts the module compares with, shows or hands on ---------------------------
inline Name strategy_name{"Tarvel"};
inline Name single_read_casino{"Stake_us"};
inline Name FTW{"FTW"};                       // the option codes (bet_selection.cpp's table)
inline Name FTTL{"FTTL"};
inline Name SDFTD{"SDFTD"};
inline Name SDFLD{"SDFLD"};
inline Name instant_table{"Instant Roulette"};
inline Name simulator_table{"Orvane Simulator"};
inline Name statistics_title{"Live Stats"};
inline Name statistics_icon{"assets/Kestrune_logo.ico"};
inline Name old_way{"Old way"};
inline Name two_digits{"02d"};
inline Name empty_text{""};
inline Name blank_text{" "};
inline Name zero_text{"0"};
inline Name yes{"yes"};
inline Name no{"no"};
inline Name probability_notice{"Please wait while calculating the probability ..."};
inline Name optimal_base_unit_notice{"Please wait while calculating the optimal base unit ..."};

}  // namespace tarvel::names
