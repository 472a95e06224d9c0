// The choice of the two dozens to back before each bet.
//
//     def require_known_option(option):
//         for code in ("FTW", "FTTL", "SDFTD", "SDFLD"):  # the table's order
//             if option == code: return OPTIONS[code]
//         raise ValueError(f"unknown option {option!r}: expected one of 'FTW', ...")
//
//     def bet_on_dozens(casino, table, option, results, first_round):
//         pattern, fallback = require_known_option(option)
//         if not first_round:                             # later spins
//             found = pattern(results)
//             dozens = found[:2] if len(found) >= 2 else fallback(found)
//             return dozens, first_round, results
//         if casino == "Stake_us":                        # one read per call
//             result = Kestrune.result_check(casino, table, 1)
//             results.append(get_dozen(result))
//             found = pattern(results)
//             if len(found) == 2: return list(found), False, results
//             return fallback(found), first_round, results
//         for position in range(1, 14):                   # newest first
//             time.sleep(0.5)
//             result = Kestrune.result_check(casino, table, position)
//             results.append(get_dozen(result))
//             found = pattern(results)
//             if len(found) == 2: break
//         dozens = list(found) if len(found) == 2 else fallback(found)
//         return dozens, False, results[::-1]
//
// The pattern functions, get_dozen, Kestrune and time are looked up in the
// module namespace at each use, so that the host can replace them. The flag
// that does not change is the caller's own object, handed back as it came.

#include "strategy/selection/bet_selection.hpp"

#include <string>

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

// "'FTW', 'FTTL', ...": the codes as the error lists them.
std::string listed_codes()
{
    std::string listed;
    for (const Option& option : options) {
        if (!listed.empty()) listed += ", ";
        (listed += '\'') += option.code.text();
        listed += '\'';
    }
    return listed;
}

// The row whose code the option equals, asking the codes in the table's
// order; one pass, which also decides that no code matches.
const Option& option_for(Handle option)
{
    for (const Option& row : options) {
        if (is_code(option, row)) return row;
    }
    const std::string expected = listed_codes();
    PyErr_Format(PyExc_ValueError, "unknown option %R: expected one of %s", option.get(), expected.c_str());
    common::throw_python_error();
}

// ---- pairs ---------------------------------------------------------------------

Ref pair_of(long first, long second) { return common::list_of({common::integer(first), common::integer(second)}); }

// found[0], found[1] as a new list.
Ref first_two(Handle found)
{
    Ref first = check(PySequence_GetItem(found, 0));
    Ref second = check(PySequence_GetItem(found, 1));
    return common::list_of({first, second});
}

// The option's pair for a pattern answer that does not hold two dozens.
Ref fallback(const Option& option, Handle found, Py_ssize_t size)
{
    if (option.keeps_single_dozen && size == 1) {
        Ref seen = check(PySequence_GetItem(found, 0));
        Ref lowest_other = common::integer(common::equal(seen, common::integer(1)) ? 2 : 1);
        return common::list_of({seen, lowest_other});
    }
    return pair_of(option.fallback_first, option.fallback_second);
}

// ---- what the pattern says -------------------------------------------------------

struct Answer {
    Ref found;  // what the pattern function returned
    Py_ssize_t size = 0;
    bool settled() const { return size == 2; }
};

Answer ask_pattern(const Option& option, Handle results)
{
    Answer answer{common::call(global(option.pattern), results), 0};
    answer.size = PyObject_Size(answer.found.get());
    if (answer.size < 0) common::throw_python_error();
    return answer;
}

// The pair once the reads are over: the pattern's two dozens, or the fallback.
Ref decided_pair(const Option& option, const Answer& answer)
{
    if (answer.settled()) return first_two(answer.found);
    return fallback(option, answer.found, answer.size);
}

// ---- host calls ------------------------------------------------------------------

// result = Kestrune.result_check(casino, table, position)
// results.append(get_dozen(result))
void read_into(Handle results, Handle casino, Handle table, long position)
{
    Ref result = host(names::result_check, casino, table, common::integer(position));
    Ref dozen = common::call(global(names::get_dozen), result);
    common::append_to(results, dozen);
}

constexpr long history_positions = 13;

Ref selection(Handle dozens, Handle first_round, Handle results)
{
    return check(PyTuple_Pack(3, dozens.get(), first_round.get(), results.get()));
}

Ref dozens_for(Handle casino, Handle table, Handle code, Handle results, Handle first_round)
{
    const Option& option = option_for(code);

    if (!common::truth(first_round)) {
        Answer answer = ask_pattern(option, results);
        Ref dozens = answer.size >= 2 ? first_two(answer.found) : fallback(option, answer.found, answer.size);
        return selection(dozens, first_round, results);
    }

    if (common::equal(casino, names::single_read_casino)) {
        read_into(results, casino, table, 1);
        Answer answer = ask_pattern(option, results);
        Ref dozens = decided_pair(option, answer);
        return selection(dozens, answer.settled() ? Py_False : first_round.get(), results);
    }

    Answer answer;
    for (long position = 1; position <= history_positions; ++position) {
        wait(0.5);
        read_into(results, casino, table, position);
        answer = ask_pattern(option, results);
        if (answer.settled()) break;
    }
    Ref dozens = decided_pair(option, answer);
    // The reads came newest first; the history runs oldest first. A list is
    // copied by slicing, as list() copies it: 3.12's list() keeps a reference
    // to the list it copies when it cannot allocate the copy's items.
    Ref oldest_first = check(PyList_CheckExact(results.get()) ? PyList_GetSlice(results, 0, PY_SSIZE_T_MAX)
                                                              : PySequence_List(results));
    check_status(PyList_Reverse(oldest_first.get()));
    return selection(dozens, Py_False, oldest_first);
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
