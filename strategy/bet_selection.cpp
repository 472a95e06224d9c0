// The choice of the two dozens to back before each bet.
//
//     def bet_on_dozens(casino, table, option, results, first_round):
//         pattern, fallback = OPTIONS[option]             # else ValueError
//         if not first_round:                             # later spins
//             found = pattern(results)
//             dozens = found[:2] if len(found) >= 2 else fallback(found)
//             return dozens, False, results
//         if casino == "Stake_us":                        # one read per call
//             result = Kestrune.result_check(casino, table, 1)
//             results.append(get_dozen(result))
//             found = pattern(results)
//             if len(found) == 2: return list(found), False, results
//             return fallback(found), True, results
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
// module namespace at each use, so that the host can replace them.

#include "bet_selection.hpp"

#include <array>

#include "amount.hpp"
#include "host_calls.hpp"
#include "tarvel.hpp"

namespace tarvel {
namespace {

using common::check;
using common::check_status;

// ---- the option codes ----------------------------------------------------------

struct Option {
    const char* code;
    Name pattern;  // the pattern function's name in the module namespace
    // The pair when the history does not settle the choice. "FTW" alone
    // keeps a single dozen it has seen and adds the lowest other one.
    bool keeps_single_dozen;
    long fallback_first, fallback_second;
};

std::array<Option, 4> options{{
    {"FTW",   Name{"last_two_hit"},             true,  1, 3},
    {"FTTL",  Name{"last_two_losers"},          false, 1, 3},
    {"SDFTD", Name{"two_and_last_one_hit"},     false, 2, 3},
    {"SDFLD", Name{"two_and_last_one_non_hit"}, false, 2, 3},
}};

Option* find_option(PyObject* code)
{
    if (!PyUnicode_Check(code)) return nullptr;
    for (Option& option : options) {
        if (PyUnicode_CompareWithASCIIString(code, option.code) == 0) return &option;
    }
    return nullptr;
}

Option& option_for(PyObject* code)
{
    Option* option = find_option(code);
    if (option == nullptr) {
        PyErr_Format(PyExc_ValueError, "unknown option %R: expected one of 'FTW', 'FTTL', 'SDFTD', 'SDFLD'", code);
        common::throw_python_error();
    }
    return *option;
}

// ---- pairs ---------------------------------------------------------------------

Ref pair_of(PyObject* first, PyObject* second)
{
    Ref pair = check(PyList_New(2));
    PyList_SET_ITEM(pair.get(), 0, Ref::borrow(first).release());
    PyList_SET_ITEM(pair.get(), 1, Ref::borrow(second).release());
    return pair;
}

Ref pair_of(long first, long second)
{
    Ref a = amount::integer(first);
    Ref b = amount::integer(second);
    return pair_of(a.get(), b.get());
}

// found[0], found[1] as a new list.
Ref first_two(PyObject* found)
{
    Ref first = check(PySequence_GetItem(found, 0));
    Ref second = check(PySequence_GetItem(found, 1));
    return pair_of(first.get(), second.get());
}

// The option's pair for a pattern answer that does not hold two dozens.
Ref fallback(const Option& option, PyObject* found, Py_ssize_t size)
{
    if (option.keeps_single_dozen && size == 1) {
        Ref seen = check(PySequence_GetItem(found, 0));
        Ref one = amount::integer(1);
        Ref lowest_other = amount::integer(amount::equal(seen.get(), one.get()) ? 2 : 1);
        return pair_of(seen.get(), lowest_other.get());
    }
    return pair_of(option.fallback_first, option.fallback_second);
}

// ---- what the pattern says -------------------------------------------------------

struct Answer {
    Ref found;  // what the pattern function returned
    Py_ssize_t size = 0;
    bool settled() const { return size == 2; }
};

Answer ask_pattern(Option& option, PyObject* results)
{
    Ref pattern = global(option.pattern);
    Answer answer{common::call(pattern.get(), results), 0};
    answer.size = PyObject_Size(answer.found.get());
    if (answer.size < 0) common::throw_python_error();
    return answer;
}

// The pair once the reads are over: the pattern's two dozens, or the fallback.
Ref decided_pair(const Option& option, const Answer& answer)
{
    if (answer.settled()) return first_two(answer.found.get());
    return fallback(option, answer.found.get(), answer.size);
}

// ---- host calls ------------------------------------------------------------------

// result = Kestrune.result_check(casino, table, position)
// results.append(get_dozen(result))
void read_into(PyObject* results, PyObject* casino, PyObject* table, long position)
{
    static Name get_dozen_name{"get_dozen"};
    Ref where = amount::integer(position);
    Ref result = live::host(live::names::result_check, casino, table, where.get());
    Ref classify = global(get_dozen_name);
    Ref dozen = common::call(classify.get(), result.get());
    common::append_to(results, dozen.get());
}

constexpr long history_positions = 13;

Ref selection(PyObject* dozens, bool first_round, PyObject* results)
{
    return check(PyTuple_Pack(3, dozens, first_round ? Py_True : Py_False, results));
}

Ref select_dozens(PyObject* casino, PyObject* table, PyObject* code, PyObject* results, PyObject* first_round)
{
    Option& option = option_for(code);

    if (!common::truth(first_round)) {
        Answer answer = ask_pattern(option, results);
        Ref dozens = answer.size >= 2 ? first_two(answer.found.get()) : fallback(option, answer.found.get(), answer.size);
        return selection(dozens.get(), false, results);
    }

    if (amount::equal(casino, live::names::single_read_casino.get())) {
        read_into(results, casino, table, 1);
        Answer answer = ask_pattern(option, results);
        Ref dozens = decided_pair(option, answer);
        return selection(dozens.get(), !answer.settled(), results);
    }

    Answer answer;
    for (long position = 1; position <= history_positions; ++position) {
        live::wait(0.5);
        read_into(results, casino, table, position);
        answer = ask_pattern(option, results);
        if (answer.settled()) break;
    }
    Ref dozens = decided_pair(option, answer);
    // The reads came newest first; the history runs oldest first.
    Ref oldest_first = check(PySequence_List(results));
    check_status(PyList_Reverse(oldest_first.get()));
    return selection(dozens.get(), false, oldest_first.get());
}

const char* const parameters[] = {"casino", "table", "option", "results", "first_round"};
const common::Signature signature{"bet_on_dozens", parameters, 5, 5};

}  // namespace

void require_known_option(PyObject* option) { option_for(option); }

// ---- entry point -------------------------------------------------------------

PyObject* bet_on_dozens(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    static const common::TracebackSite site{"Tarvel.bet_on_dozens", "strategy/bet_selection.cpp", __LINE__};
    return common::guarded_call(site, [&] {
        PyObject* arguments[5];  // borrowed
        common::parse_arguments(signature, args, nargs, kwnames, arguments);
        return select_dozens(arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]);
    });
}

}  // namespace tarvel
