// The settings of a run whose caller handed none: the run settings file.
//
//     directory = os.path.join(os.environ["APPDATA"], "Orvane_Roulette")
//     os.makedirs(directory, exist_ok=True)
//     file_path = os.path.join(directory, "form_data.txt")
//     data = read_data_from_file(file_path)
//     while data is None:                # nothing waiting: the host's form writes it
//         time.sleep(0.1)
//         data = read_data_from_file(file_path)
//     with open(file_path, "w"): pass    # consumed: the next run waits for new ones
//     return run_settings_from(data)     # [pause, pause_time, option]
//
// The file is emptied only once settings have been read from it: emptying it
// after a read that found nothing could wipe out a write that the host made
// in between, and the run would wait for a second one.

#include "strategy/host_calls.hpp"
#include "strategy/live/live_run_state.hpp"
#include "common/files.hpp"

namespace tarvel::live {
namespace {

using common::check;

// os.path.join(first, second)
Ref joined(Handle first, Handle second)
{
    Ref path_module = common::get_attribute(global(names::os), names::path);
    return common::call_method(path_module, names::join, first, second);
}

// os.path.join(os.environ["APPDATA"], "Orvane_Roulette"): os.path.join is
// read before os.environ, as the interpreted call reads its callee first.
Ref settings_directory()
{
    Ref path_module = common::get_attribute(global(names::os), names::path);
    Ref join = common::get_attribute(path_module, names::join);
    Ref environment = common::get_attribute(global(names::os), names::str_environ);
    Ref appdata_directory = check(PyObject_GetItem(environment.get(), names::APPDATA.get()));
    return common::call(join, appdata_directory, names::str_Orvane_Roulette);
}

// os.makedirs(directory, exist_ok=True)
void make_directories(Handle directory)
{
    Ref make = common::get_attribute(global(names::os), names::makedirs);
    common::call_with_keyword(make, names::exist_ok, Py_True, directory);
}

// read_data_from_file(file_path), looked up at the call.
Ref read_settings(Handle file_path)
{
    return common::call(global(names::read_data_from_file), file_path);
}

}  // namespace

Ref settings_from_file()
{
    Ref directory = settings_directory();
    make_directories(directory);
    Ref file_path = joined(directory, names::str_form_data_txt);

    Ref data = read_settings(file_path);
    while (data.get() == Py_None) {
        wait(0.1);
        data = read_settings(file_path);
    }
    // with open(file_path, "w"): pass
    common::with_open(file_path, names::str_w, [](Handle) {});
    return run_settings_from(data);
}

}  // namespace tarvel::live
