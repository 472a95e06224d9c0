// The end of a live run: last sample, outcome, records and report.
//
//     spins.append(spin - 1); balances.append(balance)    # spin - 1: the spins counted
//     if liveStats: publish("Tarvel", spins, balances, round(bet_amount, 2))
//     if balance >= initial_balance + goal: result = "Won"
//     elif balance < initial_balance - max_loss + round(bet_amount, 2) and balance != initial_balance:
//         result = "Lost"
//     elif round(bet_amount / 2, 2) > max_dozen: result = "Table Limit"   # the loop's own limit test
//     else: result = "Tied"
//     end = time.time()
//     total_time = Kestrune.format_time(int(end - start))
//     formatted_date = datetime.now().date().strftime("%d/%m/%Y")
//     Kestrune.save_balance(spins); Kestrune.save_balance(balances)
//     Kestrune.save_data([formatted_date, casino, "Tarvel", base_unit, initial_balance, goal,
//                         balance, result, total_time])
//     sender = os.environ.get("TARVEL_REPORT_SENDER", "support@tarvel.example")
//     Kestrune.send_email(casino, table, to_addr, result, currency, base_unit, initial_balance,
//                         balance, goal, total_time, "Tarvel", from_addr=sender)
//     if liveStats: live_graph.run()
//
// The report's sender is a setting of the installation: the environment
// variable TARVEL_REPORT_SENDER, read when the report is sent, or else the
// product's support mailbox.

#include "strategy/amounts/amount.hpp"
#include "strategy/host_calls.hpp"
#include "strategy/live/live_run_state.hpp"
#include "strategy/amounts/run_rules.hpp"

namespace tarvel::live {
namespace {

using common::check;
using Objects = amount::ObjectArithmetic;

Ref outcome(const RunState& run)
{
    const RunArguments& a = run.args;
    if (rules::reached_goal<Objects>(run.balance, a.initial_balance, a.goal)) return Ref::borrow(names::str_Won.get());

    Ref floor = rules::stop_loss_floor<Objects>(a.initial_balance, a.max_loss);
    Ref lowest_to_stake = rules::lowest_balance_to_stake<Objects>(floor, Objects::round2(run.bet_amount));
    if (Objects::less(run.balance, lowest_to_stake) && Objects::not_equal(run.balance, a.initial_balance)) {
        return Ref::borrow(names::str_Lost.get());
    }

    if (Objects::greater(rules::stake_per_dozen(run.bet_amount), run.max_dozen)) {
        return Ref::borrow(names::str_Table_Limit.get());
    }
    return Ref::borrow(names::str_Tied.get());
}

// end = time.time(); Kestrune.format_time(int(end - start)): format_time is
// read before int runs, as the interpreted call reads its callee first.
Ref run_length(const RunState& run)
{
    Ref end = clock_time();
    Ref format = common::get_attribute(global(names::Kestrune), names::format_time);
    Ref whole_number = common::builtin(common::names::str_int);
    Ref elapsed = amount::subtract(end, run.start);
    Ref whole_seconds = common::call(whole_number, elapsed);
    return common::call(format, whole_seconds);
}

// datetime.now().date().strftime("%d/%m/%Y")
Ref run_date()
{
    Ref moment = common::call_method(global(names::datetime), names::now);
    Ref current_date = common::call_method(moment, names::date);
    return common::call_method(current_date, names::strftime, names::str_d_m_Y);
}

// os.environ.get("TARVEL_REPORT_SENDER", "support@tarvel.example")
Ref report_sender()
{
    Ref environment = common::get_attribute(global(names::os), names::str_environ);
    return common::call_method(environment, names::get, names::TARVEL_REPORT_SENDER, names::str_support_tarvel_example);
}

void send_report(const RunState& run, Handle result, Handle total_time)
{
    const RunArguments& a = run.args;
    Ref sender = report_sender();
    Ref send = common::get_attribute(global(names::Kestrune), names::send_email);
    common::call_with_keyword(send, names::from_addr, sender, a.casino, a.table, a.to_addr, result, a.currency, a.base_unit,
                              a.initial_balance, run.balance, a.goal, total_time, names::str_Tarvel);
}

}  // namespace

void finish_run(RunState& run)
{
    const RunArguments& a = run.args;
    add_sample(run);
    if (live_stats(run)) publish_progress(run);

    run.result = outcome(run);
    Ref total_time = run_length(run);
    Ref formatted_date = run_date();

    host(names::save_balance, run.spins);
    host(names::save_balance, run.balances);
    Ref row = common::list_of({formatted_date, a.casino, names::str_Tarvel, a.base_unit, a.initial_balance,
                               a.goal, run.balance, run.result, total_time});
    host(names::save_data, row);
    send_report(run, run.result, total_time);

    if (live_stats(run)) {
        common::call_method(statistics_window(run), names::run);
    }
}

}  // namespace tarvel::live
