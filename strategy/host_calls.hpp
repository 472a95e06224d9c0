// The module's calls on the host's modules and the clock: the live run's,
// its bet selection's and the base-unit search's.
//
// Every call looks the module up in Tarvel's namespace and the operation up
// on the module at that moment, as `Kestrune.can_I_bet(casino, table)` does
// in interpreted code, so that a host that replaces either is obeyed.
#pragma once

#include <Python.h>

#include "strategy/names.hpp"
#include "strategy/tarvel.hpp"

namespace tarvel {

// Kestrune.<operation>(*args)
template <class... Args>
Ref host(Name& operation, const Args&... args)
{
    return common::call_method(global(names::Kestrune), operation, args...);
}

// Kestrune.<operation>, read on its own: for a call whose arguments may run
// code (a replaced round or min, an amount's own division), which the
// interpreted call makes only after reading its callee. (host() reads the
// operation after its arguments are made: for arguments that run no code.)
inline Ref host_operation(Name& operation) { return common::get_attribute(global(names::Kestrune), operation); }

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

}  // namespace tarvel
