// Dozen classification and the history patterns.
//
//     def get_dozen(result):
//         if 1 <= result and result <= 12: return 1
//         elif 13 <= result and result <= 24: return 2
//         elif 25 <= result and result <= 36: return 3
//         else: return 0
//
// Each pattern walks the history from its newest end and stops as soon as
// its answer is fixed, so its cost does not grow with the history.

#include "common/builtin_calls.hpp"
#include "common/entry_point.hpp"
#include "strategy/names.hpp"
#include "strategy/tarvel.hpp"

namespace tarvel::selection {
namespace {

using common::check;
using common::check_status;

// One range test as interpreted code makes it: the lower bound first, the
// upper bound only when the lower one holds.
bool within(Handle result, long low, long high)
{
    if (!common::compare(common::integer(low), result, Py_LE)) return false;
    return common::compare(result, common::integer(high), Py_LE);
}

long dozen_of_whole(long long value)
{
    if (1 <= value && value <= 12) return 1;
    if (13 <= value && value <= 24) return 2;
    if (25 <= value && value <= 36) return 3;
    return 0;
}

long dozen_of_float(double value)  // NaN fails every test and gives 0
{
    if (1.0 <= value && value <= 12.0) return 1;
    if (13.0 <= value && value <= 24.0) return 2;
    if (25.0 <= value && value <= 36.0) return 3;
    return 0;
}

// entry == value, as `if entry == value` tests it.
bool equals(Handle entry, long value)
{
    if (PyLong_CheckExact(entry.get())) {
        int overflow = 0;
        const long whole = PyLong_AsLongAndOverflow(entry, &overflow);
        return overflow == 0 && whole == value;
    }
    return common::equal(entry, common::integer(value));
}

// entry != value, as `if entry != value` tests it: an entry's own != need
// not be the opposite of its ==.
bool differs_from(Handle entry, long value)
{
    if (PyLong_CheckExact(entry.get())) return !equals(entry, value);
    return common::not_equal(entry, common::integer(value));
}

// for entry in reversed(lst): visit(entry), until visit returns false.
// The interpreter's own reversed over an exact list is walked here; any
// other reversed is called and its answer iterated.
template <class Visit>
void walk_newest_first(Handle lst, Visit&& visit)
{
    common::FoundType reverser = common::found_type(common::names::reversed, PyReversed_Type);
    if (reverser.own && PyList_CheckExact(lst.get())) {
        reverser.found = Ref{};
        // The list may change under a comparison: re-check the size each time.
        for (Py_ssize_t i = PyList_GET_SIZE(lst.get()) - 1; i >= 0 && i < PyList_GET_SIZE(lst.get()); --i) {
            Ref entry = Ref::borrow(PyList_GET_ITEM(lst.get(), i));
            if (!visit(entry)) return;
        }
        return;
    }
    common::for_each(common::call(reverser.found, lst), visit);
}

Ref two_and_last_outer(Handle lst, bool take_the_loser)
{
    Ref found = common::list_of({common::integer(2)});
    walk_newest_first(lst, [&](Handle entry) {
        long appended = 0;
        if (equals(entry, 1)) appended = take_the_loser ? 3 : 1;
        else if (equals(entry, 3)) appended = take_the_loser ? 1 : 3;
        else return true;
        if (take_the_loser) {
            check_status(PyList_Append(found.get(), common::integer(appended).get()));
        } else {
            check_status(PyList_Append(found.get(), entry));
        }
        return false;
    });
    return found;
}

}  // namespace

long dozen_of(Handle result)
{
    if (PyLong_CheckExact(result.get())) {
        int overflow = 0;
        const long long value = PyLong_AsLongLongAndOverflow(result, &overflow);
        return overflow != 0 ? 0 : dozen_of_whole(value);
    }
    if (PyFloat_CheckExact(result.get())) return dozen_of_float(PyFloat_AS_DOUBLE(result.get()));
    if (within(result, 1, 12)) return 1;
    if (within(result, 13, 24)) return 2;
    if (within(result, 25, 36)) return 3;
    return 0;
}

// ---- entry points ------------------------------------------------------------

constexpr common::EntryPoint get_dozen_entry{"Tarvel.get_dozen", {"result"}};

PyObject* get_dozen(PyObject*, PyObject* argument)
{
    return get_dozen_entry.call(argument, [](Handle result) { return common::integer(dozen_of(result)); });
}

//     collected = []
//     for entry in reversed(lst):
//         if entry == 0: continue
//         if len(collected) == 2: break
//         if not collected or entry != collected[-1]: collected.append(entry)
//     return collected[::-1]
constexpr common::EntryPoint last_two_hit_entry{"Tarvel.last_two_hit", {"lst"}};

PyObject* last_two_hit(PyObject*, PyObject* argument)
{
    return last_two_hit_entry.call(argument, [](Handle lst) {
        Ref collected = check(PyList_New(0));
        walk_newest_first(lst, [&](Handle entry) {
            if (equals(entry, 0)) return true;
            if (common::length_compares(collected, Py_EQ, 2)) return false;
            // `not collected` asks a list the code made: no code runs.
            const Py_ssize_t size = PyList_GET_SIZE(collected.get());
            if (size == 0 || common::not_equal(entry, PyList_GET_ITEM(collected.get(), size - 1))) {
                check_status(PyList_Append(collected.get(), entry));
            }
            return true;
        });
        // collected[::-1]
        check_status(PyList_Reverse(collected.get()));
        return collected;
    });
}

//     for entry in reversed(lst):
//         if entry != 0: losers = [1, 2, 3]; losers.remove(entry); return losers
//     return [1, 2, 3]
constexpr common::EntryPoint last_two_losers_entry{"Tarvel.last_two_losers", {"lst"}};

PyObject* last_two_losers(PyObject*, PyObject* argument)
{
    return last_two_losers_entry.call(argument, [](Handle lst) {
        Ref newest;
        walk_newest_first(lst, [&](Handle entry) {
            if (!differs_from(entry, 0)) return true;
            newest = Ref::borrow(entry);
            return false;
        });
        Ref losers = common::list_of({common::integer(1), common::integer(2), common::integer(3)});
        if (newest) common::call_method(losers, names::remove, newest);
        return losers;
    });
}

//     found = [2]
//     for entry in reversed(lst):
//         if entry == 1 or entry == 3: found.append(entry); break
//     return found
constexpr common::EntryPoint two_and_last_one_hit_entry{"Tarvel.two_and_last_one_hit", {"lst"}};

PyObject* two_and_last_one_hit(PyObject*, PyObject* argument)
{
    return two_and_last_one_hit_entry.call(argument, [](Handle lst) { return two_and_last_outer(lst, false); });
}

//     found = [2]
//     for entry in reversed(lst):
//         if entry == 1: found.append(3); break
//         elif entry == 3: found.append(1); break
//     return found
constexpr common::EntryPoint two_and_last_one_non_hit_entry{"Tarvel.two_and_last_one_non_hit", {"lst"}};

PyObject* two_and_last_one_non_hit(PyObject*, PyObject* argument)
{
    return two_and_last_one_non_hit_entry.call(argument, [](Handle lst) { return two_and_last_outer(lst, true); });
}

const char* const get_dozen_text_signature = get_dozen_entry.text_signature();
const char* const last_two_hit_text_signature = last_two_hit_entry.text_signature();
const char* const last_two_losers_text_signature = last_two_losers_entry.text_signature();
const char* const two_and_last_one_hit_text_signature = two_and_last_one_hit_entry.text_signature();
const char* const two_and_last_one_non_hit_text_signature = two_and_last_one_non_hit_entry.text_signature();

}  // namespace tarvel::selection
