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
// `Tarvel_Simulator` is looked up for every run; while it is the module's own
// function the run is played here directly, failing as the call would.

#include "simulation.hpp"

#include "amount.hpp"

namespace tarvel {
namespace {

const common::TracebackSite percentage_site{"Tarvel.Tarvel_Percentage", "strategy/percentage.cpp", __LINE__};

const char* const percentage_parameters[] = {"base_unit", "initial_balance", "goal",
                                             "max_loss",  "username",        "already_checked"};
const common::Signature percentage_signature{"Tarvel_Percentage", percentage_parameters, 6, 5};

constexpr long repetition = 10000;

bool run_reaches_goal(const simulation::Run& run, PyObject* own_simulator)
{
    static Name simulator_name{"Tarvel_Simulator"};
    Ref simulator = global(simulator_name);
    if (simulator.get() == own_simulator) return run.reaches_goal_as_own_call();
    const auto& [base_unit, initial_balance, goal, max_loss] = run.amounts();
    Ref answer = common::call(simulator.get(), base_unit, initial_balance, goal, max_loss);
    return amount::equal(answer.get(), simulation::answer(true));
}

}  // namespace

PyObject* Tarvel_Percentage(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return common::guarded_call(percentage_site, [&] {
        PyObject* parameters[6];
        common::parse_arguments(percentage_signature, args, nargs, kwnames, parameters);
        PyObject* already_checked = parameters[5];  // NULL: the default, false
        if (already_checked == nullptr || !common::truth(already_checked)) {
            static Name notice{"Please wait while calculating the probability ..."};
            common::print_line(notice.get());
        }

        const simulation::Run run(parameters[0], parameters[1], parameters[2], parameters[3]);
        PyObject* own_simulator = own_function(Function::Tarvel_Simulator);
        long result = 0;
        for (long i = 0; i < repetition; ++i) {
            if (run_reaches_goal(run, own_simulator)) ++result;
        }
        // int * 100 / int: both below 2**53, so the true division is the
        // double division.
        return common::check(PyFloat_FromDouble(static_cast<double>(result * 100) / static_cast<double>(repetition)));
    });
}

}  // namespace tarvel
