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

#include "amount.hpp"
#include "tarvel.hpp"

namespace tarvel {
namespace {

using common::check;

const common::TracebackSite optimal_site{"Tarvel.Tarvel_Optimal_Base_Unit", "strategy/optimal_base_unit.cpp",
                                         __LINE__};

const char* const optimal_parameters[] = {"casino", "table",    "currency", "initial_balance",
                                          "goal",   "max_loss", "username"};
const common::Signature optimal_signature{"Tarvel_Optimal_Base_Unit", optimal_parameters, 7, 7};

// No larger than the goal, the bankroll and the stop-loss, tested in this
// order, and a positive stake per spin.
bool admissible(PyObject* base_unit, PyObject* goal, PyObject* initial_balance, PyObject* max_loss)
{
    if (!amount::less_equal(base_unit, goal)) return false;
    if (!amount::less_equal(base_unit, initial_balance)) return false;
    if (!amount::less_equal(base_unit, max_loss)) return false;
    Ref two = amount::integer(2);
    Ref doubled = amount::multiply(two.get(), base_unit);
    Ref stake = amount::round2(doubled.get());
    Ref zero = amount::integer(0);
    return amount::greater(stake.get(), zero.get());
}

// Tarvel_Percentage(base_unit, initial_balance, goal, max_loss, username, True),
// looked up now; the module's own function is entered without a call.
Ref estimate(PyObject* base_unit, PyObject* initial_balance, PyObject* goal, PyObject* max_loss,
             PyObject* username)
{
    static Name percentage_name{"Tarvel_Percentage"};
    Ref percentage = global(percentage_name);
    if (percentage.get() == own_function(Function::Tarvel_Percentage)) {
        PyObject* args[] = {base_unit, initial_balance, goal, max_loss, username, Py_True};
        return check(Tarvel_Percentage(nullptr, args, 6, nullptr));
    }
    return common::call(percentage.get(), base_unit, initial_balance, goal, max_loss, username, Py_True);
}

}  // namespace

PyObject* Tarvel_Optimal_Base_Unit(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return common::guarded_call(optimal_site, [&] {
        PyObject* parameters[7];
        common::parse_arguments(optimal_signature, args, nargs, kwnames, parameters);
        const auto [casino, table, currency, initial_balance, goal, max_loss, username] = parameters;

        static Name notice{"Please wait while calculating the optimal base unit ..."};
        common::print_line(notice.get());

        Ref percentages = check(PyList_New(0));
        static Name kestrune_name{"Kestrune"};
        static Name get_base_units{"get_base_units"};
        Ref kestrune = global(kestrune_name);
        Ref lookup = common::get_attribute(kestrune.get(), get_base_units);
        Ref base_units = common::call(lookup.get(), casino, table, currency);

        Ref not_admissible = check(PyFloat_FromDouble(0.0));
        Ref candidates = check(PyObject_GetIter(base_units.get()));
        for (;;) {
            Ref base_unit = Ref::steal(PyIter_Next(candidates.get()));
            if (!base_unit) {
                if (PyErr_Occurred()) common::throw_python_error();
                break;
            }
            Ref entry = admissible(base_unit.get(), goal, initial_balance, max_loss)
                            ? estimate(base_unit.get(), initial_balance, goal, max_loss, username)
                            : not_admissible;
            common::check_status(PyList_Append(percentages.get(), entry.get()));
        }

        // The interpreter's max and list.index: the first of equal values wins,
        // and an empty list fails with max's own error.
        static Name max_name{"max"};
        static Name index_name{"index"};
        Ref max_percentage = common::call(common::builtin(max_name).get(), percentages.get());
        Ref index = common::call_method(percentages.get(), index_name, max_percentage.get());
        Ref chosen = check(PyObject_GetItem(base_units.get(), index.get()));
        return check(PyTuple_Pack(2, chosen.get(), max_percentage.get()));
    });
}

}  // namespace tarvel
