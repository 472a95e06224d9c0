// One simulated run of the fixed-stake bet on dozens 1 and 2.
//
//     def Tarvel_Simulator(base_unit, initial_balance, goal, max_loss):
//         balance = round(initial_balance, 2)
//         bet_amount = round(2 * base_unit, 2)
//         if not bet_amount > 0:
//             raise ValueError(...)          # no spin would ever end the run
//         while (balance >= (initial_balance - max_loss) + bet_amount
//                and balance < initial_balance + goal):
//             if round(balance - bet_amount, 2) == balance:
//                 raise ValueError(...)      # no loss would ever reach the floor
//             balance = round(balance - bet_amount, 2)
//             result = Percentages.spin_wheel()
//             dozen = get_dozen(result)
//             if dozen == 1 or dozen == 2:
//                 balance = round(balance + 3 * bet_amount / 2, 2)
//         return "yes" if balance >= initial_balance + goal else "no"
//
// `Percentages`, its `spin_wheel` and `get_dozen` are looked up at every spin.
// Amounts that are exact ints or floats play on doubles (machine_amount.hpp);
// any other number type plays on the objects, operation by operation.

#include "simulation.hpp"

#include "amount.hpp"
#include "machine_amount.hpp"

namespace tarvel {
namespace {

using common::check;

const common::TracebackSite simulator_site{"Tarvel.Tarvel_Simulator", "strategy/simulator.cpp", __LINE__};

const char* const simulator_parameters[] = {"base_unit", "initial_balance", "goal", "max_loss"};
const common::Signature simulator_signature{"Tarvel_Simulator", simulator_parameters, 4, 4};

// ---- the spins -----------------------------------------------------------------

// A global of the module's namespace now: the namespace itself inline, the
// builtins and the NameError through the shared look-up.
Ref global_now(PyObject* namespace_dict, Name& name)
{
    PyObject* found = PyDict_GetItemWithError(namespace_dict, name.get());  // borrowed
    if (found != nullptr) return Ref::borrow(found);
    if (PyErr_Occurred()) common::throw_python_error();
    return common::lookup_global(nullptr, name);
}

// host.name. A plain module keeps its attributes in its namespace, and the
// module type (like object) has no attribute of such a name that could take
// precedence, so reading the namespace is what attribute access does; a
// name missing there goes the whole way (a module's __getattr__, the error).
Ref attribute_of(PyObject* host, Name& name)
{
    if (PyModule_CheckExact(host)) {
        PyObject* attributes = PyModule_GetDict(host);  // borrowed
        if (attributes != nullptr) {
            PyObject* found = PyDict_GetItemWithError(attributes, name.get());  // borrowed
            if (found != nullptr) return Ref::borrow(found);
            if (PyErr_Occurred()) common::throw_python_error();
        }
    }
    return common::get_attribute(host, name);
}

// dozen == 1 or dozen == 2, as the `if` tests it.
bool is_backed_dozen(PyObject* dozen)
{
    if (PyLong_CheckExact(dozen)) {
        int overflow = 0;
        const long value = PyLong_AsLongAndOverflow(dozen, &overflow);
        return overflow == 0 && (value == 1 || value == 2);
    }
    Ref one = amount::integer(1);
    if (amount::equal(dozen, one.get())) return true;
    Ref two = amount::integer(2);
    return amount::equal(dozen, two.get());
}

// Draws the spins of one run from the names as they are at each spin.
class Wheel {
public:
    Wheel() : namespace_(globals()), own_get_dozen_(own_function(Function::get_dozen)) {}

    // result = Percentages.spin_wheel(); is get_dozen(result) 1 or 2?
    bool next_spin_wins()
    {
        static Name percentages{"Percentages"};
        static Name spin_wheel{"spin_wheel"};
        static Name get_dozen_name{"get_dozen"};

        Ref host = global_now(namespace_, percentages);
        Ref draw = attribute_of(host.get(), spin_wheel);
        Ref result = check(PyObject_Vectorcall(draw.get(), nullptr, 0, nullptr));
        Ref classify = global_now(namespace_, get_dozen_name);
        if (classify.get() == own_get_dozen_) return own_dozen_wins(result.get());
        Ref dozen = common::call(classify.get(), result.get());
        return is_backed_dozen(dozen.get());
    }

private:
    // The module's own get_dozen without a call: ints and floats classify
    // without fail; anything else goes through its boundary, so that a
    // failure carries the same traceback entry as a call would.
    static bool own_dozen_wins(PyObject* result)
    {
        long dozen = 0;
        if (PyLong_CheckExact(result) || PyFloat_CheckExact(result)) {
            dozen = dozen_of(result);
        } else {
            Ref answer = check(get_dozen(nullptr, result));
            dozen = PyLong_AsLong(answer.get());  // a small int
        }
        return dozen == 1 || dozen == 2;
    }

    PyObject* namespace_;      // borrowed: the module's, kept for the process
    PyObject* own_get_dozen_;  // borrowed: compared by identity only
};

// ---- the stake ---------------------------------------------------------------

Ref stake_of(PyObject* base_unit)
{
    Ref two = amount::integer(2);
    Ref doubled = amount::multiply(two.get(), base_unit);
    return amount::round2(doubled.get());
}

// A stake that is not positive never moves the balance towards either
// bound, so the run is refused before any spin.
[[noreturn]] void refuse_stake(PyObject* base_unit, PyObject* stake)
{
    PyErr_Format(PyExc_ValueError, "base_unit %R gives a stake per spin of %R; it must be greater than 0", base_unit,
                 stake);
    common::throw_python_error();
}

// Far from zero a float cannot hold the change of one stake: when a lost
// spin leaves the balance as it was, no loss ever reaches the stop-loss
// floor and the run would play for ever, so it is refused before the spin.
[[noreturn]] void refuse_unmoved_balance(PyObject* base_unit, PyObject* stake, PyObject* initial_balance)
{
    PyErr_Format(PyExc_ValueError,
                 "base_unit %R gives a stake per spin of %R, too small to move a balance near initial_balance %R",
                 base_unit, stake, initial_balance);
    common::throw_python_error();
}

void require_positive_stake(PyObject* base_unit, PyObject* stake)
{
    Ref zero = amount::integer(0);
    if (!amount::greater(stake, zero.get())) refuse_stake(base_unit, stake);
}

}  // namespace

// ---- the run -------------------------------------------------------------------

namespace simulation {

Run::Run(PyObject* base_unit, PyObject* initial_balance, PyObject* goal, PyObject* max_loss) noexcept
    : amounts_{base_unit, initial_balance, goal, max_loss}
{
    on_doubles_ = true;
    for (std::size_t i = 0; i < amounts_.size(); ++i) {
        on_doubles_ = on_doubles_ && amount::machine_amount(amounts_[i], machine_[i]);
    }
}

bool Run::reaches_goal() const { return on_doubles_ ? reaches_goal_on_doubles() : reaches_goal_on_objects(); }

bool Run::reaches_goal_as_own_call() const
{
    bool reached = false;
    if (common::run_translating([&] { reached = reaches_goal(); })) return reached;
    common::add_traceback_entry(simulator_site);
    common::throw_python_error();
}

bool Run::reaches_goal_on_doubles() const
{
    const auto [base_unit, initial_balance, goal, max_loss] = machine_;
    double balance = amount::round2_double(initial_balance);
    const double bet_amount = amount::round2_double(2.0 * base_unit);
    if (!(bet_amount > 0.0)) {
        Ref stake = stake_of(amounts_[0]);
        refuse_stake(amounts_[0], stake.get());
    }
    // The bounds are recomputed from the parameters in the loop's test; on
    // doubles that gives the same values each time.
    const double lower = (initial_balance - max_loss) + bet_amount;
    const double target = initial_balance + goal;
    const double payout = 3.0 * bet_amount / 2.0;

    Wheel wheel;
    while (balance >= lower && balance < target) {
        const double staked = amount::round2_double(balance - bet_amount);
        if (staked == balance) {
            Ref stake = stake_of(amounts_[0]);
            refuse_unmoved_balance(amounts_[0], stake.get(), amounts_[1]);
        }
        balance = staked;
        if (wheel.next_spin_wins()) balance = amount::round2_double(balance + payout);
    }
    return balance >= target;
}

bool Run::reaches_goal_on_objects() const
{
    const auto [base_unit, initial_balance, goal, max_loss] = amounts_;
    Ref balance = amount::round2(initial_balance);
    Ref bet_amount = stake_of(base_unit);
    require_positive_stake(base_unit, bet_amount.get());
    Ref two = amount::integer(2);
    Ref three = amount::integer(3);

    Wheel wheel;
    for (;;) {
        Ref stop_loss_floor = amount::subtract(initial_balance, max_loss);
        Ref lower = amount::add(stop_loss_floor.get(), bet_amount.get());
        if (!amount::greater_equal(balance.get(), lower.get())) break;
        Ref target = amount::add(initial_balance, goal);
        if (!amount::less(balance.get(), target.get())) break;

        Ref after_stake = amount::subtract(balance.get(), bet_amount.get());
        Ref staked = amount::round2(after_stake.get());
        if (amount::equal(staked.get(), balance.get())) {
            refuse_unmoved_balance(base_unit, bet_amount.get(), initial_balance);
        }
        balance = staked;
        if (wheel.next_spin_wins()) {
            Ref tripled = amount::multiply(three.get(), bet_amount.get());
            Ref payout = amount::true_divide(tripled.get(), two.get());
            Ref after_win = amount::add(balance.get(), payout.get());
            balance = amount::round2(after_win.get());
        }
    }
    Ref target = amount::add(initial_balance, goal);
    return amount::greater_equal(balance.get(), target.get());
}

PyObject* answer(bool reached_goal)
{
    static Name yes{"yes"};
    static Name no{"no"};
    return reached_goal ? yes.get() : no.get();
}

}  // namespace simulation

// ---- entry point -------------------------------------------------------------

PyObject* Tarvel_Simulator(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return common::guarded_call(simulator_site, [&] {
        PyObject* parameters[4];
        common::parse_arguments(simulator_signature, args, nargs, kwnames, parameters);
        const simulation::Run run(parameters[0], parameters[1], parameters[2], parameters[3]);
        return Ref::borrow(simulation::answer(run.reaches_goal()));
    });
}

}  // namespace tarvel
