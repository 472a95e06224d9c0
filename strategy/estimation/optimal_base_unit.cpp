// The table's chip with the best estimated success percentage.
//
//     def Tarvel_Optimal_Base_Unit(casino, table, currency, initial_balance, goal,
//                                  max_loss, username):
//         print("Please wait while calculating the optimal base unit ...")
//         percentages = []
//         base_units = Kestrune.get_base_units(casino, table, currency)
//         for base_unit in base_units:
//             if (base_unit <= goal and base_unit <= initial_balance
//                     and base_unit <= max_loss and round(2 * base_unit, 2) > 0):
//                 percentages.append(Tarvel_Percentage(base_unit, initial_balance, goal,
//                                                      max_loss, username, True))
//             else:
//                 percentages.append(0.0)
//         max_percentage = max(percentages)
//         index = percentages.index(max_percentage)
//         return (base_units[index], max_percentage)
//
// A chip whose stake per spin rounds to nothing could not be simulated (the
// simulator refuses it), so it scores 0.0 like a chip that is too large.

#include "common/entry_point.hpp"
#include "strategy/amounts/run_rules.hpp"
#include "strategy/host_calls.hpp"
#include "strategy/names.hpp"
#include "strategy/tarvel.hpp"

namespace tarvel::estimation {
namespace {

using common::check;
using Objects = amount::ObjectArithmetic;

// No larger than the goal, the bankroll and the stop-loss, tested in this
// order, and a positive stake per spin.
bool admissible(Handle base_unit, Handle goal, Handle initial_balance, Handle max_loss)
{
    if (!Objects::less_equal(base_unit, goal)) return false;
    if (!Objects::less_equal(base_unit, initial_balance)) return false;
    if (!Objects::less_equal(base_unit, max_loss)) return false;
    return rules::stake_is_positive<Objects>(rules::stake_of<Objects>(base_unit));
}

Ref optimal_base_unit(Handle casino, Handle table, Handle currency, Handle initial_balance, Handle goal,
                      Handle max_loss, Handle username)
{
    common::print_line(names::str_Please_wait_while_calculating_the_optimal_base_unit);

    Ref percentages = check(PyList_New(0));
    Ref base_units = host(names::get_base_units, casino, table, currency);

    Ref not_admissible = check(PyFloat_FromDouble(0.0));
    Ref candidates = check(PyObject_GetIter(base_units.get()));
    while (Ref base_unit = Ref::steal(PyIter_Next(candidates.get()))) {
        Ref entry = admissible(base_unit, goal, initial_balance, max_loss)
                        ? common::call(global(names::Tarvel_Percentage), base_unit, initial_balance, goal, max_loss,
                                       username, Py_True)
                        : not_admissible;
        common::check_status(PyList_Append(percentages.get(), entry.get()));
    }
    if (PyErr_Occurred()) common::throw_python_error();

    // The interpreter's max and list.index: the first of equal values wins,
    // and an empty list fails with max's own error.
    Ref max_percentage = common::call(common::builtin(common::names::str_max), percentages);
    Ref position = common::call_method(percentages, names::index, max_percentage);
    Ref chosen = check(PyObject_GetItem(base_units.get(), position.get()));
    return check(PyTuple_Pack(2, chosen.get(), max_percentage.get()));
}

constexpr common::EntryPoint optimal_base_unit_entry{
    "Tarvel.Tarvel_Optimal_Base_Unit",
    {"casino", "table", "currency", "initial_balance", "goal", "max_loss", "username"}};

}  // namespace

PyObject* Tarvel_Optimal_Base_Unit(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return optimal_base_unit_entry.call(args, nargs, kwnames, optimal_base_unit);
}

const char* const Tarvel_Optimal_Base_Unit_text_signature = optimal_base_unit_entry.text_signature();

}  // namespace tarvel::estimation
