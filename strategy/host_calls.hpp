// The live run's calls on the host's modules and the clock (its bet
// selection's included).
//
// Every call looks the module up in Tarvel's namespace and the operation up
// on the module at that moment, as `Kestrune.can_I_bet(casino, table)` does
// in interpreted code, so that a host that replaces either is obeyed.
#pragma once

#include <Python.h>

#include "strategy/tarvel.hpp"

namespace tarvel::live {

namespace names {
inline Name Kestrune{"Kestrune"};
inline Name time{"time"};
inline Name sleep{"sleep"};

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

// Texts the run compares with or hands on.
inline Name strategy_name{"Tarvel"};
inline Name single_read_casino{"Stake_us"};
inline Name instant_table{"Instant Roulette"};
inline Name simulator_table{"Orvane Simulator"};
}  // namespace names

// Kestrune.<operation>(*args)
template <class... Args>
Ref host(Name& operation, const Args&... args)
{
    return common::call_method(global(names::Kestrune), operation, args...);
}

// The truth of Kestrune.<operation>(casino, table), as an `if` tests it.
inline bool host_says(Name& operation, Handle casino, Handle table)
{
    return common::truth(host(operation, casino, table));
}

// time.sleep(seconds), with the float literal of the waits of a fraction
// of a second and the integer of the whole ones (time.sleep(7)).
inline void wait(double seconds)
{
    common::call_method(global(names::time), names::sleep, common::check(PyFloat_FromDouble(seconds)));
}

inline void wait_whole(long seconds) { common::call_method(global(names::time), names::sleep, common::integer(seconds)); }

// time.time()
inline Ref clock_time() { return common::call_method(global(names::time), names::time); }

}  // namespace tarvel::live
