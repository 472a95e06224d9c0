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

#include <array>

#include "host_calls.hpp"
#include "live_run_state.hpp"
#include "module_calls.hpp"
#include "run_settings.hpp"

namespace tarvel::live {
namespace {

using common::check;

Ref text(const char* value) { return check(PyUnicode_FromString(value)); }

// os.path.join(first, second)
Ref joined(PyObject* first, PyObject* second)
{
    static Name os_module{"os"}, path{"path"}, join{"join"};
    Ref os = global(os_module);
    Ref path_module = common::get_attribute(os.get(), path);
    return common::call_method(path_module.get(), join, first, second);
}

Ref settings_directory()
{
    static Name os_module{"os"}, environ_name{"environ"}, appdata{"APPDATA"};
    Ref os = global(os_module);
    Ref environment = common::get_attribute(os.get(), environ_name);
    Ref appdata_directory = check(PyObject_GetItem(environment.get(), appdata.get()));
    Ref folder = text("Orvane_Roulette");
    return joined(appdata_directory.get(), folder.get());
}

// os.makedirs(directory, exist_ok=True)
void make_directories(PyObject* directory)
{
    static Name os_module{"os"}, makedirs{"makedirs"}, exist_ok{"exist_ok"};
    Ref os = global(os_module);
    Ref make = common::get_attribute(os.get(), makedirs);
    Ref keywords = check(PyTuple_Pack(1, exist_ok.get()));
    const std::array<PyObject*, 3> argv{nullptr, directory, Py_True};
    check(PyObject_Vectorcall(make.get(), argv.data() + 1, 1 | PY_VECTORCALL_ARGUMENTS_OFFSET, keywords.get()));
}

// with open(file_path, "w"): pass
void empty_file(PyObject* file_path)
{
    static Name open{"open"}, close{"close"};
    Ref opener = global(open);
    Ref mode = text("w");
    Ref file = common::call(opener.get(), file_path, mode.get());
    common::call_method(file.get(), close);
}

}  // namespace

Ref settings_from_file()
{
    Ref directory = settings_directory();
    make_directories(directory.get());
    Ref file_name = text("form_data.txt");
    Ref file_path = joined(directory.get(), file_name.get());

    Ref data = call_read_data_from_file(file_path.get());
    while (data.get() == Py_None) {
        wait(0.1);
        data = call_read_data_from_file(file_path.get());
    }
    empty_file(file_path.get());
    return run_settings_from(data.get());
}

}  // namespace tarvel::live
