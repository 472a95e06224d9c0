// The share of simulated runs that reach the goal, in percent.
//
//     def Tarvel_Percentage(base_unit, initial_balance, goal, max_loss, username,
//                           already_checked=False):
//         if not already_checked:
//             print("Please wait while calculating the probability ...")
//         result = 0
//         repetition = 10000
//         for i in range(repetition):
//             if Tarvel_Simulator(base_unit, initial_balance, goal, max_loss) == "yes":
//                 result += 1
//         return result * 100 / repetition
//
// `Tarvel_Simulator` is looked up and called for every run. The
// interpreter's own range is counted here; one that the host put in the
// builtins is called and iterated. The builtins stay watched for the whole
// estimate, so that its runs share one test of their round.

#include "strategy/estimation/simulation.hpp"
#include "strategy/estimation/spin_lookups.hpp"

namespace tarvel {
namespace {

const common::TracebackSite percentage_site{"Tarvel.Tarvel_Percentage", "strategy/percentage.cpp", __LINE__};

const char* const percentage_parameters[] = {"base_unit", "initial_balance", "goal",
                                             "max_loss",  "username",        "already_checked"};
const common::Signature percentage_signature{"Tarvel_Percentage", percentage_parameters, 6, 5};

constexpr long repetition = 10000;

}  // namespace

PyObject* Tarvel_Percentage(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return common::guarded_call(percentage_site, [&] {
        PyObject* parameters[6];
        common::parse_arguments(percentage_signature, args, nargs, kwnames, parameters);
        [[maybe_unused]] const auto [base_unit, initial_balance, goal, max_loss, username, already_checked] = parameters;
        if (already_checked == nullptr || !common::truth(already_checked)) {  // NULL: the default, False
            static Name notice{"Please wait while calculating the probability ..."};
            common::print_line(notice);
        }

        static Name simulator_name{"Tarvel_Simulator"};
        // The spin look-ups' watch, kept from the first run to the last, so
        // that each run starts from what the previous one knew; the builtins'
        // too, so that the runs share one test of their round.
        const simulation::SpinLookups lookups_of_the_runs;
        const simulation::BuiltinsWatch builtins;
        long result = 0;
        Ref counting = common::builtin(common::names::range);
        Ref iterator;
        if (counting.get() != reinterpret_cast<PyObject*>(&PyRange_Type)) {
            iterator = common::check(PyObject_GetIter(common::call(counting, common::integer(repetition)).get()));
        }
        for (long i = 0;; ++i) {
            if (iterator) {
                Ref next = Ref::steal(PyIter_Next(iterator.get()));
                if (!next) {
                    if (PyErr_Occurred()) common::throw_python_error();
                    break;
                }
            } else if (i == repetition) {
                break;
            }
            // Between two runs, as the loop's own statements would.
            common::check_status(PyErr_CheckSignals());
            Ref answer = common::call(global(simulator_name), base_unit, initial_balance, goal, max_loss);
            if (common::equal(answer, simulation::answer(true))) ++result;
        }
        // int * 100 / int: both below 2**53, so the true division is the
        // double division.
        return common::check(PyFloat_FromDouble(static_cast<double>(result * 100) / static_cast<double>(repetition)));
    });
}

}  // namespace tarvel
