// Every name and text the Tarvel module looks up, calls or hands on: no
// .cpp of the module writes a text of its own (tests/frame/test_texts.py
// holds it to that, with the exemptions it lists).
//
// How each is called, so that grepping its text finds it here:
// - a name it looks up, calls, binds or passes as a keyword is called by
//   its text (`sleep`, `exist_ok`, `APPDATA`), or `str_` and its text where
//   the text cannot be a C++ name (a keyword, a macro of the C or Windows
//   headers, a reserved name: `str_environ`, `str___round__`);
// - a text it compares with, shows, writes or hands on is `str_` and its
//   text, each run of characters other than letters, digits and `_` made
//   one `_` and dropped at the ends (`str_Table_Limit` for "Table Limit",
//   `str_d_m_Y` for "%d/%m/%Y"); the empty text is `str_empty`, one space
//   `str_space`.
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
inline Name str_environ{"environ"};           // os.environ and its get
inline Name get{"get"};                       // also dict.get of the settings
inline Name now{"now"};                       // datetime.now().date().strftime
inline Name date{"date"};
inline Name strftime{"strftime"};
inline Name run{"run"};                       // the statistics window's main loop
inline Name items{"items"};                   // dict.items
inline Name remove{"remove"};                 // list.remove
inline Name index{"index"};                   // list.index
inline Name divmod{"divmod"};                 // the built-in, for the pause countdown
inline Name str___round__{"__round__"};       // of an int or float

// ---- keyword arguments and keys ---------------------------------------------------
inline Name exist_ok{"exist_ok"};
inline Name from_addr{"from_addr"};
inline Name APPDATA{"APPDATA"};
inline Name TARVEL_REPORT_SENDER{"TARVEL_REPORT_SENDER"};  // the report's sender, if set
inline Name pause{"pause"};
inline Name mins{"mins"};
inline Name options_Tarvel{"options_Tarvel"};

// ---- texts the module compares with, shows or hands on ---------------------------
inline Name str_Tarvel{"Tarvel"};            // the strategy's name
inline Name str_Stake_us{"Stake_us"};            // the casino read one result at a time
inline Name str_comma_space{", "};           // between the codes the unknown-option error lists
inline Name FTW{"FTW"};                       // the option codes (bet_selection.cpp's table)
inline Name FTTL{"FTTL"};
inline Name SDFTD{"SDFTD"};
inline Name SDFLD{"SDFLD"};
inline Name str_Instant_Roulette{"Instant Roulette"};
inline Name str_Orvane_Simulator{"Orvane Simulator"};
inline Name str_Live_Stats{"Live Stats"};
inline Name str_assets_Kestrune_logo_ico{"assets/Kestrune_logo.ico"};
inline Name str_Old_way{"Old way"};
inline Name str_02d{"02d"};                   // format(n, "02d"), the countdown's
inline Name str_empty{""};
inline Name str_space{" "};
inline Name str_0{"0"};
inline Name str_yes{"yes"};
inline Name str_no{"no"};
inline Name str_Please_wait_while_calculating_the_probability{"Please wait while calculating the probability ..."};
inline Name str_Please_wait_while_calculating_the_optimal_base_unit{
    "Please wait while calculating the optimal base unit ..."};
// the run's outcome, its date and its report
inline Name str_Won{"Won"};
inline Name str_Lost{"Lost"};
inline Name str_Table_Limit{"Table Limit"};
inline Name str_Tied{"Tied"};
inline Name str_d_m_Y{"%d/%m/%Y"};
inline Name str_support_tarvel_example{"support@tarvel.example"};
// the run settings file
inline Name str_Orvane_Roulette{"Orvane_Roulette"};
inline Name str_form_data_txt{"form_data.txt"};
inline Name str_w{"w"};

}  // namespace tarvel::names
