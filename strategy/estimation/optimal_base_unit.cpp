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

#include "strategy/amounts/run_rules.hpp"
#include "strategy/tarvel.hpp"

namespace tarvel {
namespace {

using common::check;
using Objects = amount::ObjectArithmetic;

const common::TracebackSite optimal_site{"Tarvel.Tarvel_Optimal_Base_Unit", "strategy/optimal_base_unit.cpp",
                                         __LINE__};

const char* const optimal_parameters[] = {"casino", "table",    "currency", "initial_balance",
                                          "goal",   "max_loss", "username"};
const common::Signature optimal_signature{"Tarvel_Optimal_Base_Unit", optimal_parameters, 7, 7};

// No larger than the goal, the bankroll and the stop-loss, tested in this
// order, and a positive stake per spin.
bool admissible(Handle base_unit, Handle goal, Handle initial_balance, Handle max_loss)
{
    if (!Objects::less_equal(base_unit, goal)) return false;
    if (!Objects::less_equal(base_unit, initial_balance)) return false;
    if (!Objects::less_equal(base_unit, max_loss)) return false;
    return rules::stake_is_positive<Objects>(rules::stake_of<Objects>(base_unit));
}

}  // namespace

PyObject* Tarvel_Optimal_Base_Unit(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return common::guarded_call(optimal_site, [&] {
        PyObject* parameters[7];
        common::parse_arguments(optimal_signature, args, nargs, kwnames, parameters);
        const auto [casino, table, currency, initial_balance, goal, max_loss, username] = parameters;

        static Name notice{"Please wait while calculating the optimal base unit ..."};
        common::print_line(notice);

        Ref percentages = check(PyList_New(0));
        static Name kestrune{"Kestrune"}, get_base_units{"get_base_units"};
        static Name percentage{"Tarvel_Percentage"};
        Ref base_units = common::call_method(global(kestrune), get_base_units, casino, table, currency);

        Ref not_admissible = check(PyFloat_FromDouble(0.0));
        Ref candidates = check(PyObject_GetIter(base_units.get()));
        while (Ref base_unit = Ref::steal(PyIter_Next(candidates.get()))) {
            Ref entry = admissible(base_unit, goal, initial_balance, max_loss)
                            ? common::call(global(percentage), base_unit, initial_balance, goal, max_loss, username,
                                           Py_True)
                            : not_admissible;
            common::append_to(percentages, entry);
        }
        if (PyErr_Occurred()) common::throw_python_error();

        // The interpreter's max and list.index: the first of equal values wins,
        // and an empty list fails with max's own error.
        static Name index{"index"};
        Ref max_percentage = common::call(common::builtin(common::names::maximum), percentages);
        Ref position = common::call_method(percentages, index, max_percentage);
        Ref chosen = check(PyObject_GetItem(base_units.get(), position.get()));
        return check(PyTuple_Pack(2, chosen.get(), max_percentage.get()));
    });
}

}  // namespace tarvel
