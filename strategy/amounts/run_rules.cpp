#include "strategy/amounts/run_rules.hpp"

namespace tarvel::rules {

template Ref balance_after_win<Objects>(Handle balance, Handle stake);

void refuse_stake(Handle base_unit, Handle stake)
{
    PyErr_Format(PyExc_ValueError, "base_unit %R gives a stake per spin of %R; it must be greater than 0",
                 base_unit.get(), stake.get());
    common::throw_python_error();
}

void refuse_unmoved_balance(Handle base_unit, Handle stake, Handle initial_balance)
{
    PyErr_Format(PyExc_ValueError,
                 "base_unit %R gives a stake per spin of %R, too small to move a balance near initial_balance %R",
                 base_unit.get(), stake.get(), initial_balance.get());
    common::throw_python_error();
}

Ref stake_per_spin(Handle base_unit)
{
    Ref stake = stake_of<Objects>(base_unit);
    if (!stake_is_positive<Objects>(stake)) refuse_stake(base_unit, stake);
    return stake;
}

Ref stake_per_dozen(Handle stake) { return Objects::round2(Objects::true_divide(stake, Objects::constant(2))); }

}  // namespace tarvel::rules
