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

#include "common/entry_point.hpp"
#include "strategy/estimation/simulation.hpp"
#include "strategy/estimation/spin_lookups.hpp"
#include "strategy/names.hpp"

namespace tarvel::estimation {
namespace {

constexpr long repetition = 10000;

Ref percentage(Handle base_unit, Handle initial_balance, Handle goal, Handle max_loss, Handle already_checked)
{
    if (already_checked == nullptr || !common::truth(already_checked)) {  // null: the default, False
        common::print_line(names::str_Please_wait_while_calculating_the_probability);
    }

    // The spin look-ups' watch, kept from the first run to the last, so
    // that each run starts from what the previous one knew; the builtins'
    // too, so that the runs share one test of their round.
    const SpinLookups lookups_of_the_runs;
    const BuiltinsWatch builtins;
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
        Ref answer = common::call(global(names::Tarvel_Simulator), base_unit, initial_balance, goal, max_loss);
        if (common::equal(answer, estimation::answer(true))) ++result;
    }
    // int * 100 / int: both below 2**53, so the true division is the
    // double division.
    return common::check(PyFloat_FromDouble(static_cast<double>(result * 100) / static_cast<double>(repetition)));
}

constexpr common::EntryPoint percentage_entry{
    "Tarvel.Tarvel_Percentage", {"base_unit", "initial_balance", "goal", "max_loss", "username", "already_checked"}, 5,
    "False"};

}  // namespace

PyObject* Tarvel_Percentage(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return percentage_entry.call(args, nargs, kwnames,
                                 [](Handle base_unit, Handle initial_balance, Handle goal, Handle max_loss, Handle,
                                    Handle already_checked) {
                                     return percentage(base_unit, initial_balance, goal, max_loss, already_checked);
                                 });
}

const char* const Tarvel_Percentage_text_signature = percentage_entry.text_signature();

}  // namespace tarvel::estimation
