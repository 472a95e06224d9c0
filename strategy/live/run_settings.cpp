// The run settings file and the settings derived from it.
//
//     def read_data_from_file(file_path):
//         if os.stat(file_path).st_size == 0:    # no settings waiting
//             return None
//         with open(file_path) as f:
//             return json.load(f)
//
//     def process_data(data):
//         return data.get("pause"), data.get("mins"), data.get("options_Tarvel")
//
// os, open and json are looked up at each call, like the names of
// interpreted code, so that the host can replace them.

#include "strategy/live/run_settings.hpp"

#include <initializer_list>

#include "strategy/tarvel.hpp"
#include "common/files.hpp"

namespace tarvel {
namespace {

using common::check;

bool is_empty_file(Handle file_path)
{
    static Name stat{"stat"}, st_size{"st_size"};
    Ref query = common::get_attribute(global(common::names::os), stat);
    Ref size = common::get_attribute(common::call(query, file_path), st_size);
    return common::equal(size, common::integer(0));
}

// with open(file_path) as f: return json.load(f)
Ref parse_file(Handle file_path)
{
    static Name json_module{"json"}, load{"load"};
    Ref parsed;
    common::with_open(file_path, nullptr, [&](Handle file) {
        Ref parse = common::get_attribute(global(json_module), load);
        parsed = common::call(parse, file);
    });
    return parsed;
}

// process_data(data)[index]
Ref processed(Handle data, long index)
{
    static Name process{"process_data"};
    return common::item(common::call(global(process), data), index);
}

// int(value), the interpreter's own.
Ref whole_number(Handle value) { return common::call(common::builtin(common::names::int_conversion), value); }

}  // namespace

bool is_no_pause_value(Handle value)
{
    static Name nothing{""}, blank{" "}, zero_text{"0"};
    for (Handle no_pause : {Handle(Py_None), Handle(Py_False), Handle(nothing), Handle(blank), Handle(zero_text)}) {
        if (common::equal(value, no_pause)) return true;
    }
    return false;
}

Ref run_settings_from(Handle data)
{
    Ref first = processed(data, 0);
    Ref pause = is_no_pause_value(first) ? common::integer(0) : whole_number(first);
    Ref pause_time = common::not_equal(pause, common::integer(0)) ? whole_number(processed(data, 1))
                                                                  : common::integer(0);
    return common::list_of({pause, pause_time, processed(data, 2)});
}

// ---- entry points ------------------------------------------------------------

PyObject* read_data_from_file(PyObject*, PyObject* file_path)
{
    static const common::TracebackSite site{"Tarvel.read_data_from_file", "strategy/run_settings.cpp", __LINE__};
    return common::guarded_call(site, [&] {
        if (is_empty_file(file_path)) return Ref::borrow(Py_None);
        return parse_file(file_path);
    });
}

PyObject* process_data(PyObject*, PyObject* data)
{
    static const common::TracebackSite site{"Tarvel.process_data", "strategy/run_settings.cpp", __LINE__};
    return common::guarded_call(site, [&] {
        static Name get{"get"}, pause{"pause"}, mins{"mins"}, option{"options_Tarvel"};
        Ref pause_value = common::call_method(data, get, pause);
        Ref mins_value = common::call_method(data, get, mins);
        Ref option_value = common::call_method(data, get, option);
        return check(PyTuple_Pack(3, pause_value.get(), mins_value.get(), option_value.get()));
    });
}

}  // namespace tarvel
