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

#include <array>
#include <cstddef>
#include <utility>

#include "common/entry_point.hpp"
#include "strategy/amounts/amount.hpp"
#include "strategy/amounts/exact_double.hpp"
#include "strategy/amounts/run_rules.hpp"
#include "strategy/estimation/spin_lookups.hpp"
#include "strategy/names.hpp"

namespace tarvel::estimation {
namespace {

using common::check;
using Doubles = amount::DoubleArithmetic;
using Objects = amount::ObjectArithmetic;

// ---- the spins -----------------------------------------------------------------

// dozen == 1 or dozen == 2, as the `if` tests it.
bool is_backed_dozen(Handle dozen)
{
    if (PyLong_CheckExact(dozen.get())) {
        int overflow = 0;
        const long value = PyLong_AsLongAndOverflow(dozen, &overflow);
        return overflow == 0 && (value == 1 || value == 2);
    }
    // One comparison a statement: the second is made only when the first is false.
    if (common::equal(dozen, common::integer(1))) return true;
    return common::equal(dozen, common::integer(2));
}

// The module's own get_dozen without a call: ints and floats classify
// without fail; anything else goes through its boundary, so that a failure
// carries the same traceback entry as a call would.
bool own_dozen_wins(Handle result)
{
    long dozen = 0;
    if (PyLong_CheckExact(result.get()) || PyFloat_CheckExact(result.get())) {
        dozen = selection::dozen_of(result);
    } else {
        Ref answer = check(selection::get_dozen(nullptr, result));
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

// Draws the spins of one run from the names as they are at each spin, and
// counts them.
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

    unsigned long long spins() const noexcept { return spins_; }

private:
    estimation::SpinLookups lookups_;
    PyObject* own_get_dozen_;  // borrowed: compared by identity only
    unsigned long long spins_ = 0;
};

// ---- the run -------------------------------------------------------------------

// The amounts the loop's test reads, in the arithmetic's form.
template <class A>
struct Bounds {
    typename A::Arg initial_balance, goal, max_loss;
};

// Where the loop stopped: its test failed, or (on doubles) the rest of the
// run goes on objects from the loop's test or from a win not yet settled.
enum class Stop { at_end, before_test, before_win };

// The run loop, written once over the arithmetic; `balance` is left where
// it stopped. The course says, before each test and each win, whether the
// run leaves this arithmetic, raises the unmoved-balance error and follows
// the types the interpreter's amounts would have.
template <class A, class Course>
Stop play(Wheel& wheel, typename A::Value& balance, typename A::Arg stake, const Bounds<A>& bounds, Course& course)
{
    for (;;) {
        if (course.leaves()) return Stop::before_test;
        if (!rules::may_continue<A>(balance, bounds.initial_balance, bounds.goal, bounds.max_loss, stake)) {
            return Stop::at_end;
        }
        balance = rules::balance_after_stake<A>(balance, stake, [&] { course.refuse(); });
        course.staked();
        if (!wheel.next_spin_wins()) continue;
        if (course.leaves()) return Stop::before_win;
        balance = rules::balance_after_win<A>(balance, stake);
        course.won();
    }
}

// On objects the run stays on objects to its end.
struct ObjectCourse {
    PyObject* base_unit;
    PyObject* initial_balance;
    Handle stake;

    static constexpr bool leaves() noexcept { return false; }
    void refuse() const { rules::refuse_unmoved_balance(base_unit, stake, initial_balance); }
    static void staked() noexcept {}
    static void won() noexcept {}
};

// The run on objects from the loop's test, first settling a win when
// `settle_win` (a run handed over between a winning spin and its settlement).
Outcome play_on_objects(Wheel& wheel, Ref balance, Handle stake, const std::array<PyObject*, 4>& amounts,
                        bool settle_win)
{
    if (settle_win) balance = rules::balance_after_win<Objects>(balance, stake);
    ObjectCourse course{amounts[0], amounts[1], stake};
    const Bounds<Objects> bounds{amounts[1], amounts[2], amounts[3]};
    play<Objects>(wheel, balance, stake, bounds, course);
    return {rules::reached_goal<Objects>(balance, bounds.initial_balance, bounds.goal), wheel.spins()};
}

// On doubles while round is the interpreter's own: code that a spin, a
// collection or a signal handler ran may replace it, and the rest of the run
// then calls the replacement on objects. The course keeps which objects the
// interpreter would hold (an int stays one until a float meets it; every
// int of the run is exact as a double), to hand them over and to show them
// in the errors.
class DoubleCourse {
public:
    DoubleCourse(const std::array<PyObject*, 4>& amounts, double stake) noexcept
        : amounts_(amounts), stake_(stake), whole_stake_(PyLong_CheckExact(amounts[0])),
          whole_balance_(PyLong_CheckExact(amounts[1]))
    {
    }

    static bool leaves() noexcept { return !amount::round_known_own; }
    void refuse() const { rules::refuse_unmoved_balance(amounts_[0], stake_object(), amounts_[1]); }
    void staked() noexcept { whole_balance_ = whole_balance_ && whole_stake_; }
    void won() noexcept { whole_balance_ = false; }

    // The stake and the balance as the interpreter makes them, for the
    // errors and for a run handed over to objects.
    Ref stake_object() const { return as_object(stake_, whole_stake_); }
    Ref balance_object(double balance) const { return as_object(balance, whole_balance_); }

private:
    static Ref as_object(double value, bool whole)
    {
        return check(whole ? PyLong_FromDouble(value) : PyFloat_FromDouble(value));
    }

    const std::array<PyObject*, 4>& amounts_;
    double stake_;
    bool whole_stake_;
    bool whole_balance_;
};

// The run on doubles, handed over to objects where the course leaves them.
Outcome play_on_doubles(const std::array<PyObject*, 4>& amounts, const std::array<double, 4>& doubles)
{
    const auto [base_unit, initial_balance, goal, max_loss] = doubles;
    double balance = Doubles::round2(initial_balance);
    const double stake = rules::stake_of<Doubles>(base_unit);
    DoubleCourse course(amounts, stake);
    if (!rules::stake_is_positive<Doubles>(stake)) rules::refuse_stake(amounts[0], course.stake_object());
    Wheel wheel;
    const Stop stop = play<Doubles>(wheel, balance, stake, Bounds<Doubles>{initial_balance, goal, max_loss}, course);
    if (stop == Stop::at_end) return {rules::reached_goal<Doubles>(balance, initial_balance, goal), wheel.spins()};
    return play_on_objects(wheel, course.balance_object(balance), course.stake_object(), amounts,
                           stop == Stop::before_win);
}

}  // namespace

// The four amounts play on their exact double form when every one has one
// (see exact_double.hpp): ints and floats cannot change, so the form holds
// for the whole run. It is played while the builtins' round is the
// interpreter's own; a round replaced meanwhile takes over the rest of the
// run on objects.
Outcome simulate(Handle base_unit, Handle initial_balance, Handle goal, Handle max_loss)
{
    const std::array<PyObject*, 4> amounts{base_unit, initial_balance, goal, max_loss};
    std::array<double, 4> doubles{};
    bool on_doubles = true;
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        on_doubles = on_doubles && amount::exact_double(amounts[i], doubles[i]);
    }
    const BuiltinsWatch builtins;
    if (on_doubles && amount::round_known_own) return play_on_doubles(amounts, doubles);
    Ref balance = Objects::round2(amounts[1]);
    Ref stake = rules::stake_per_spin(amounts[0]);
    Wheel wheel;
    return play_on_objects(wheel, std::move(balance), stake, amounts, false);
}

PyObject* answer(bool reached_goal) { return reached_goal ? names::str_yes.get() : names::str_no.get(); }

// ---- entry point -------------------------------------------------------------

constexpr common::EntryPoint simulator_entry{"Tarvel.Tarvel_Simulator",
                                             {"base_unit", "initial_balance", "goal", "max_loss"}};

PyObject* Tarvel_Simulator(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return simulator_entry.call(args, nargs, kwnames,
                                [](Handle base_unit, Handle initial_balance, Handle goal, Handle max_loss) {
                                    const Outcome outcome = simulate(base_unit, initial_balance, goal, max_loss);
                                    return Ref::borrow(answer(outcome.reached_goal));
                                });
}

const char* const Tarvel_Simulator_text_signature = simulator_entry.text_signature();

}  // namespace tarvel::estimation
