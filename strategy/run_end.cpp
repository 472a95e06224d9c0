// The end of a live run: last sample, outcome, records and report.
//
//     spins.append(spin - 1); balances.append(balance)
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

#include <array>
#include <initializer_list>

#include "amount.hpp"
#include "host_calls.hpp"
#include "live_run_state.hpp"

namespace tarvel::live {
namespace {

using common::check;

constexpr const char* sender_variable = "TARVEL_REPORT_SENDER";
constexpr const char* default_sender = "support@tarvel.example";

Ref text(const char* value) { return check(PyUnicode_FromString(value)); }

Ref outcome(const RunState& run)
{
    const RunArguments& a = run.args;
    PyObject* balance = run.balance.get();
    Ref target = amount::add(a.initial_balance, a.goal);
    if (amount::greater_equal(balance, target.get())) return text("Won");

    Ref floor = amount::subtract(a.initial_balance, a.max_loss);
    Ref stake = amount::round2(run.bet_amount.get());
    Ref lowest_to_stake = amount::add(floor.get(), stake.get());
    if (amount::less(balance, lowest_to_stake.get()) && amount::compare(balance, a.initial_balance, Py_NE)) {
        return text("Lost");
    }

    Ref per_dozen = stake_per_dozen(run);
    if (amount::greater(per_dozen.get(), run.max_dozen.get())) return text("Table Limit");
    return text("Tied");
}

// Kestrune.format_time(int(time.time() - start))
Ref run_length(const RunState& run)
{
    static Name int_name{"int"};
    Ref end = clock_time();
    Ref elapsed = amount::subtract(end.get(), run.start.get());
    Ref whole_seconds = common::call(global(int_name).get(), elapsed.get());
    return host(names::format_time, whole_seconds.get());
}

// datetime.now().date().strftime("%d/%m/%Y")
Ref run_date()
{
    static Name datetime_class{"datetime"}, now{"now"}, date{"date"}, strftime{"strftime"};
    Ref datetime = global(datetime_class);
    Ref moment = common::call_method(datetime.get(), now);
    Ref current_date = common::call_method(moment.get(), date);
    Ref pattern = text("%d/%m/%Y");
    return common::call_method(current_date.get(), strftime, pattern.get());
}

Ref list_of(std::initializer_list<PyObject*> values)
{
    Ref list = check(PyList_New(0));
    for (PyObject* value : values) common::append_to(list.get(), value);
    return list;
}

// os.environ.get("TARVEL_REPORT_SENDER", "support@tarvel.example")
Ref report_sender()
{
    static Name os_module{"os"}, environ_name{"environ"}, get{"get"};
    Ref os = global(os_module);
    Ref environment = common::get_attribute(os.get(), environ_name);
    Ref variable = text(sender_variable);
    Ref fallback = text(default_sender);
    return common::call_method(environment.get(), get, variable.get(), fallback.get());
}

void send_report(const RunState& run, PyObject* result, PyObject* total_time)
{
    static Name from_addr{"from_addr"};
    const RunArguments& a = run.args;
    Ref sender = report_sender();
    Ref kestrune = global(names::Kestrune);
    Ref send = common::get_attribute(kestrune.get(), names::send_email);
    Ref keywords = check(PyTuple_Pack(1, from_addr.get()));
    const std::array<PyObject*, 13> argv{nullptr,           a.casino,     a.table,
                                         a.to_addr,         result,       a.currency,
                                         a.base_unit,       a.initial_balance, run.balance.get(),
                                         a.goal,            total_time,   names::strategy_name.get(),
                                         sender.get()};
    check(PyObject_Vectorcall(send.get(), argv.data() + 1, 11 | PY_VECTORCALL_ARGUMENTS_OFFSET, keywords.get()));
}

}  // namespace

void finish_run(RunState& run)
{
    const RunArguments& a = run.args;
    add_sample(run);
    if (run.live_stats) publish_progress(run);

    run.result = outcome(run);
    Ref total_time = run_length(run);
    Ref formatted_date = run_date();

    host(names::save_balance, run.spins.get());
    host(names::save_balance, run.balances.get());
    Ref row = list_of({formatted_date.get(), a.casino, names::strategy_name.get(), a.base_unit, a.initial_balance,
                       a.goal, run.balance.get(), run.result.get(), total_time.get()});
    host(names::save_data, row.get());
    send_report(run, run.result.get(), total_time.get());

    if (run.live_stats) {
        static Name run_method{"run"};
        common::call_method(run.live_graph.get(), run_method);
    }
}

}  // namespace tarvel::live
