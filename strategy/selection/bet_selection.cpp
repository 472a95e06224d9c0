// The choice of the two dozens to back before each bet.
//
//     def require_known_option(option):
//         for code in ("FTW", "FTTL", "SDFTD", "SDFLD"):  # the table's order
//             if option == code: return OPTIONS[code]
//         raise ValueError(f"unknown option {option!r}: expected one of 'FTW', ...")
//
//     def fallback(found):                             # the option's own pair
//         if keeps_single_dozen and len(found) == 1:      # "FTW" alone
//             seen = found[0]
//             return [seen, 2 if seen == 1 else 1]
//         return list(pair)
//
//     def bet_on_dozens(casino, table, option, results, first_round):
//         pattern, fallback = require_known_option(option)
//         if not first_round:                             # later spins
//             found = pattern(results)
//             dozens = [found[0], found[1]] if len(found) >= 2 else fallback(found)
//             return dozens, first_round, results
//         if casino == "Stake_us":                        # one read per call
//             result = Kestrune.result_check(casino, table, 1)
//             results.append(get_dozen(result))
//             found = pattern(results)
//             if len(found) == 2: return [found[0], found[1]], False, results
//             return fallback(found), first_round, results
//         for position in range(1, 14):                   # newest first
//             time.sleep(0.5)
//             result = Kestrune.result_check(casino, table, position)
//             results.append(get_dozen(result))
//             found = pattern(results)
//             if len(found) == 2: break
//         dozens = [found[0], found[1]] if len(found) == 2 else fallback(found)
//         return dozens, False, list(results)[::-1]
//
// The pattern functions, get_dozen, Kestrune and time are looked up in the
// module namespace at each use, so that the host can replace them; len,
// list and range as well (builtin_calls.hpp), each called where the code
// above calls it. The flag that does not change is the caller's own object,
// handed back as it came.

#include "strategy/selection/bet_selection.hpp"

#include "common/builtin_calls.hpp"
#include "common/entry_point.hpp"
#include "strategy/host_calls.hpp"
#include "strategy/names.hpp"
#include "strategy/tarvel.hpp"

namespace tarvel::selection {
namespace {

using common::check;
using common::check_status;

// ---- the option codes ----------------------------------------------------------

struct Option {
    Name& code;
    Name& pattern;  // the pattern function's name in the module namespace
    // The pair when the history does not settle the choice. "FTW" alone
    // keeps a single dozen it has seen and adds the lowest other one.
    bool keeps_single_dozen;
    long fallback_first, fallback_second;
};

// The codes a run accepts, in the order the error lists them. A new code is
// one row here, with its pattern function (dozens.cpp, bound in the module's
// table) and its entry in the installer's option form.
const Option options[] = {
    {names::FTW,   names::last_two_hit,             true,  1, 3},
    {names::FTTL,  names::last_two_losers,          false, 1, 3},
    {names::SDFTD, names::two_and_last_one_hit,     false, 2, 3},
    {names::SDFLD, names::two_and_last_one_non_hit, false, 2, 3},
};

// option == code, as an `if` tests it. An exact str compares its characters,
// which is all that str's == does; anything else is asked by its own ==.
bool is_code(Handle option, const Option& row)
{
    if (PyUnicode_CheckExact(option.get())) return PyUnicode_CompareWithASCIIString(option, row.code.text()) == 0;
    return common::equal(option, row.code);
}

// "'FTW', 'FTTL', ...": the codes as the error lists them, each by its repr.
Ref listed_codes()
{
    Ref shown = check(PyList_New(0));
    for (const Option& option : options) check_status(PyList_Append(shown.get(), check(PyObject_Repr(option.code.get())).get()));
    return check(PyUnicode_Join(names::str_comma_space.get(), shown.get()));
}

// The row whose code the option equals, asking the codes in the table's
// order; one pass, which also decides that no code matches.
const Option& option_for(Handle option)
{
    for (const Option& row : options) {
        if (is_code(option, row)) return row;
    }
    Ref expected = listed_codes();
    PyErr_Format(PyExc_ValueError, "unknown option %R: expected one of %U", option.get(), expected.get());
    common::throw_python_error();
}

// ---- pairs ---------------------------------------------------------------------

// [found[0], found[1]], each read by subscript, as a mapping answers it too.
Ref first_two(Handle found)
{
    Ref first = common::item(found, 0);
    Ref second = common::item(found, 1);
    return common::list_of({first, second});
}

// The option's pair for a pattern answer that does not hold two dozens.
Ref fallback(const Option& option, Handle found)
{
    if (option.keeps_single_dozen && common::length_compares(found, Py_EQ, 1)) {
        Ref seen = common::item(found, 0);
        Ref lowest_other = common::integer(common::equal(seen, common::integer(1)) ? 2 : 1);
        return common::list_of({seen, lowest_other});
    }
    // list(pair): the interpreter's own list makes a copy, as the pair itself.
    common::FoundType make = common::found_type(common::names::list, PyList_Type);
    Ref pair = common::list_of({common::integer(option.fallback_first), common::integer(option.fallback_second)});
    return make.own ? pair : common::call(make.found, pair);
}

// found = pattern(results)
Ref ask_pattern(const Option& option, Handle results) { return common::call(global(option.pattern), results); }

// len(found) == 2
bool settled(Handle found) { return common::length_compares(found, Py_EQ, 2); }

// The pair once the reads are over: the pattern's two dozens, or the fallback.
Ref decided_pair(const Option& option, Handle found)
{
    if (settled(found)) return first_two(found);
    return fallback(option, found);
}

// list(results)[::-1]: the reads came newest first; the history runs oldest
// first. The interpreter's own list copies a list as slicing does, which is
// what is made here (3.12's list() keeps a reference to the list it copies
// when it cannot allocate the copy's items); the copy, made here and seen by
// no one, is turned in place.
Ref oldest_first(Handle results)
{
    common::FoundType make = common::found_type(common::names::list, PyList_Type);
    if (!make.own) {
        Ref listed = common::call(make.found, results);
        Ref backwards = check(PySlice_New(nullptr, nullptr, common::integer(-1).get()));
        return check(PyObject_GetItem(listed.get(), backwards.get()));
    }
    Ref copy = check(PyList_CheckExact(results.get()) ? PyList_GetSlice(results, 0, PY_SSIZE_T_MAX)
                                                      : PySequence_List(results));
    check_status(PyList_Reverse(copy.get()));
    return copy;
}

// ---- host calls ------------------------------------------------------------------

// result = Kestrune.result_check(casino, table, position)
// results.append(get_dozen(result))
// A history that is no list has its append read before get_dozen runs, as
// the interpreted call reads it.
void read_into(Handle results, Handle casino, Handle table, Handle position)
{
    Ref result = host(names::result_check, casino, table, position);
    common::append_to(results, [&] { return common::call(global(names::get_dozen), result); });
}

constexpr long first_position = 1, past_last_position = 14;

Ref selection(Handle dozens, Handle first_round, Handle results)
{
    return check(PyTuple_Pack(3, dozens.get(), first_round.get(), results.get()));
}

Ref dozens_for(Handle casino, Handle table, Handle code, Handle results, Handle first_round)
{
    const Option& option = option_for(code);

    if (!common::truth(first_round)) {
        Ref found = ask_pattern(option, results);
        Ref dozens = common::length_compares(found, Py_GE, 2) ? first_two(found) : fallback(option, found);
        return selection(dozens, first_round, results);
    }

    if (common::equal(casino, names::str_Stake_us)) {
        read_into(results, casino, table, common::integer(1));
        Ref found = ask_pattern(option, results);
        if (settled(found)) return selection(first_two(found), Py_False, results);
        return selection(fallback(option, found), first_round, results);
    }

    Ref found;
    common::for_each_in_range(first_position, past_last_position, [&](Handle position) {
        wait(0.5);
        read_into(results, casino, table, position);
        found = ask_pattern(option, results);
        return !settled(found);
    });
    // A replaced range that yields nothing leaves found unbound.
    if (!found) common::raise_unbound_local(common::names::str_found);
    Ref dozens = decided_pair(option, found);
    return selection(dozens, Py_False, oldest_first(results));
}

}  // namespace
void require_known_option(Handle option) { option_for(option); }

// ---- entry point -------------------------------------------------------------

constexpr common::EntryPoint bet_on_dozens_entry{"Tarvel.bet_on_dozens",
                                                 {"casino", "table", "option", "results", "first_round"}};

PyObject* bet_on_dozens(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return bet_on_dozens_entry.call(args, nargs, kwnames, dozens_for);
}

const char* const bet_on_dozens_text_signature = bet_on_dozens_entry.text_signature();

}  // namespace tarvel::selection
