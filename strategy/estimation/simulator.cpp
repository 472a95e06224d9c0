// One simulated run of the fixed-stake bet on dozens 1 and 2.
//
//     def Tarvel_Simulator(base_unit, initial_balance, goal, max_loss):
//         balance = round(initial_balance, 2)
//         bet_amount = round(2 * base_unit, 2)
//         if not bet_amount > 0:
//             raise ValueError(...)          # no spin would ever end the run
//         while (balance >= (initial_balance - max_loss) + bet_amount
//                and balance < initial_balance + goal):
//             staked = round(balance - bet_amount, 2)
//             if staked == balance:
//                 raise ValueError(...)      # no loss would ever reach the floor
//             balance = staked
//             result = Percentages.spin_wheel()
//             dozen = get_dozen(result)
//             if dozen == 1 or dozen == 2:
//                 balance = round(balance + 3 * bet_amount / 2, 2)
//         return "yes" if balance >= initial_balance + goal else "no"
//
// `Percentages`, its `spin_wheel` and `get_dozen` are looked up at every spin
// (spin_lookups.hpp).
// Amounts that are exact ints or floats play on doubles (exact_double.hpp)
// while round is the interpreter's own (the builtins are watched for the
// call); any other number type, or a round that the host replaced, plays on
// the objects, operation by operation, calling that round at every rounding.

#include "strategy/estimation/simulation.hpp"

#include <utility>

#include "strategy/amounts/amount.hpp"
#include "strategy/amounts/exact_double.hpp"
#include "strategy/amounts/run_rules.hpp"
#include "strategy/estimation/spin_lookups.hpp"

namespace tarvel {
namespace {

using common::check;
using Doubles = amount::DoubleArithmetic;
using Objects = amount::ObjectArithmetic;

const common::TracebackSite simulator_site{"Tarvel.Tarvel_Simulator", "strategy/simulator.cpp", __LINE__};

const char* const simulator_parameters[] = {"base_unit", "initial_balance", "goal", "max_loss"};
const common::Signature simulator_signature{"Tarvel_Simulator", simulator_parameters, 4, 4};

// ---- the spins -----------------------------------------------------------------

// dozen == 1 or dozen == 2, as the `if` tests it.
bool is_backed_dozen(Handle dozen)
{
    if (PyLong_CheckExact(dozen.get())) {
        int overflow = 0;
        const long value = PyLong_AsLongAndOverflow(dozen, &overflow);
        return overflow == 0 && (value == 1 || value == 2);
    }
    return common::equal(dozen, common::integer(1)) || common::equal(dozen, common::integer(2));
}

// The module's own get_dozen without a call: ints and floats classify
// without fail; anything else goes through its boundary, so that a failure
// carries the same traceback entry as a call would.
bool own_dozen_wins(Handle result)
{
    long dozen = 0;
    if (PyLong_CheckExact(result.get()) || PyFloat_CheckExact(result.get())) {
        dozen = dozen_of(result);
    } else {
        Ref answer = check(get_dozen(nullptr, result));
        dozen = PyLong_AsLong(answer.get());  // a small int
    }
    return dozen == 1 || dozen == 2;
}

// get_dozen(result) by a get_dozen that is not the module's own, held for
// its call (`held`: the reference the look-up gave, if any); is it 1 or 2?
bool calls_backed_dozen(PyObject* classify, Ref held, Handle result)
{
    if (!held) held = Ref::borrow(classify);
    Ref dozen = common::call(held, result);
    held = Ref();
    return is_backed_dozen(dozen);
}

// Spins between two looks for a pending signal (Ctrl-C): often enough to
// stop within a fraction of a second on the fastest spin source.
constexpr unsigned signal_check_spins = 256;

}  // namespace

namespace simulation {

// Draws the spins of one run from the names as they are at each spin.
class Wheel {
public:
    Wheel() : own_get_dozen_(own_get_dozen()) {}

    // result = Percentages.spin_wheel(); is get_dozen(result) 1 or 2?
    bool next_spin_wins()
    {
        // A signal handler or a scheduled collection may run Python code:
        // here, between two spins, as between two statements of a loop.
        if (++spins_ % signal_check_spins == 0) common::check_status(PyErr_CheckSignals());

        // Each callable is held for its call alone, and let go right after it
        // returns, as the interpreted code does.
        Ref result = check(PyObject_Vectorcall(lookups_.spin_wheel().get(), nullptr, 0, nullptr));
        Ref held;
        PyObject* classify = lookups_.get_dozen(held);
        // The per-spin call of the module's own get_dozen is skipped (an
        // identity test), which `make bench` shows to pay.
        if (classify == own_get_dozen_) return own_dozen_wins(result);
        return calls_backed_dozen(classify, std::move(held), result);
    }

private:
    simulation::SpinLookups lookups_;
    PyObject* own_get_dozen_;  // borrowed: compared by identity only
    unsigned spins_ = 0;
};

// ---- the run -------------------------------------------------------------------

Run::Run(Handle base_unit, Handle initial_balance, Handle goal, Handle max_loss) noexcept
    : amounts_{base_unit, initial_balance, goal, max_loss}
{
    on_doubles_ = true;
    for (std::size_t i = 0; i < amounts_.size(); ++i) {
        on_doubles_ = on_doubles_ && amount::exact_double(amounts_[i], doubles_[i]);
    }
}

bool Run::reaches_goal() const
{
    const BuiltinsWatch builtins;
    return on_doubles_ && amount::round_known_own ? reaches_goal_on_doubles() : reaches_goal_on_objects();
}

bool Run::reaches_goal_on_doubles() const
{
    const auto [base_unit, initial_balance, goal, max_loss] = doubles_;
    double balance = Doubles::round2(initial_balance);
    const double bet_amount = rules::stake_of<Doubles>(base_unit);
    // The objects the interpreter would hold: an int stays one until a float
    // meets it (every int of the run is exact as a double).
    const bool whole_stake = PyLong_CheckExact(amounts_[0]);
    bool whole_balance = PyLong_CheckExact(amounts_[1]);
    const auto as_object = [](double value, bool whole) {
        return check(whole ? PyLong_FromDouble(value) : PyFloat_FromDouble(value));
    };
    // The errors show the objects: the same stake, as the interpreter makes it.
    if (!rules::stake_is_positive<Doubles>(bet_amount)) {
        rules::refuse_stake(amounts_[0], as_object(bet_amount, whole_stake));
    }
    const auto refuse = [&] {
        rules::refuse_unmoved_balance(amounts_[0], as_object(bet_amount, whole_stake), amounts_[1]);
    };

    Wheel wheel;
    for (;;) {
        // Code that a spin, a collection or a signal handler ran may have
        // replaced round: the rest of the run calls the replacement.
        if (!amount::round_known_own) {
            return play_on_objects(wheel, as_object(balance, whole_balance), as_object(bet_amount, whole_stake), false);
        }
        if (!rules::may_continue<Doubles>(balance, initial_balance, goal, max_loss, bet_amount)) break;
        balance = rules::balance_after_stake<Doubles>(balance, bet_amount, refuse);
        whole_balance = whole_balance && whole_stake;
        if (!wheel.next_spin_wins()) continue;
        if (!amount::round_known_own) {
            return play_on_objects(wheel, as_object(balance, whole_balance), as_object(bet_amount, whole_stake), true);
        }
        balance = rules::balance_after_win<Doubles>(balance, bet_amount);
        whole_balance = false;
    }
    return rules::reached_goal<Doubles>(balance, initial_balance, goal);
}

bool Run::reaches_goal_on_objects() const
{
    Ref balance = Objects::round2(amounts_[1]);
    Ref bet_amount = rules::stake_per_spin(amounts_[0]);
    Wheel wheel;
    return play_on_objects(wheel, std::move(balance), bet_amount, false);
}

bool Run::play_on_objects(Wheel& wheel, Ref balance, Handle bet_amount, bool settle_win) const
{
    [[maybe_unused]] const auto [base_unit, initial_balance, goal, max_loss] = amounts_;
    const auto refuse = [&] { rules::refuse_unmoved_balance(amounts_[0], bet_amount, amounts_[1]); };
    if (settle_win) balance = rules::balance_after_win<Objects>(balance, bet_amount);
    while (rules::may_continue<Objects>(balance, initial_balance, goal, max_loss, bet_amount)) {
        balance = rules::balance_after_stake<Objects>(balance, bet_amount, refuse);
        if (wheel.next_spin_wins()) balance = rules::balance_after_win<Objects>(balance, bet_amount);
    }
    return rules::reached_goal<Objects>(balance, initial_balance, goal);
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
