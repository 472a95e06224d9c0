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

#include "strategy/live/live_run_state.hpp"

#include <initializer_list>
#include <utility>

#include "common/entry_point.hpp"
#include "common/files.hpp"
#include "strategy/names.hpp"
#include "strategy/tarvel.hpp"

namespace tarvel::live {
namespace {

using common::check;

bool is_empty_file(Handle file_path)
{
    Ref query = common::get_attribute(global(names::os), names::stat);
    Ref size = common::get_attribute(common::call(query, file_path), names::st_size);
    return common::equal(size, common::integer(0));
}

// with open(file_path) as f: return json.load(f)
// (An error that a replaced open's __exit__ swallows ends the block without
// its return: the function then returns None.)
Ref parse_file(Handle file_path)
{
    Ref parsed;
    const bool returned = common::with_open(file_path, nullptr, [&](Handle file) {
        Ref parse = common::get_attribute(global(names::json), names::load);
        parsed = common::call(parse, file);
    });
    return returned ? std::move(parsed) : Ref::borrow(Py_None);
}

// process_data(data)[index]
Ref processed(Handle data, long index)
{
    return common::item(common::call(global(names::process_data), data), index);
}

// int(value), the interpreter's own.
Ref whole_number(Handle value) { return common::call(common::builtin(common::names::str_int), value); }

// Whether the "pause" value means "never pause": equal (the interpreter's
// ==, in this order) to None, False, "", " " or "0". Numbers equal to
// False (0, 0.0) count too; strings are compared exactly, without trimming.
bool is_no_pause_value(Handle value)
{
    for (Handle no_pause : {Handle(Py_None), Handle(Py_False), Handle(names::str_empty), Handle(names::str_space),
                            Handle(names::str_0)}) {
        if (common::equal(value, no_pause)) return true;
    }
    return false;
}

// data.get(key)
Ref setting(Handle data, Name& key) { return common::call_method(data, names::get, Handle(key)); }

}  // namespace

Ref run_settings_from(Handle data)
{
    Ref first = processed(data, 0);
    Ref pause = is_no_pause_value(first) ? common::integer(0) : whole_number(first);
    Ref pause_time = common::not_equal(pause, common::integer(0)) ? whole_number(processed(data, 1))
                                                                  : common::integer(0);
    return common::list_of({pause, pause_time, processed(data, 2)});
}

// ---- entry points ------------------------------------------------------------

constexpr common::EntryPoint read_data_from_file_entry{"Tarvel.read_data_from_file", {"file_path"}};

PyObject* read_data_from_file(PyObject*, PyObject* argument)
{
    return read_data_from_file_entry.call(argument, [](Handle file_path) {
        if (is_empty_file(file_path)) return Ref::borrow(Py_None);
        return parse_file(file_path);
    });
}

constexpr common::EntryPoint process_data_entry{"Tarvel.process_data", {"data"}};

PyObject* process_data(PyObject*, PyObject* argument)
{
    return process_data_entry.call(argument, [](Handle data) {
        Ref pause_value = setting(data, names::pause);
        Ref mins_value = setting(data, names::mins);
        Ref option_value = setting(data, names::options_Tarvel);
        return check(PyTuple_Pack(3, pause_value.get(), mins_value.get(), option_value.get()));
    });
}

const char* const read_data_from_file_text_signature = read_data_from_file_entry.text_signature();
const char* const process_data_text_signature = process_data_entry.text_signature();

}  // namespace tarvel::live
