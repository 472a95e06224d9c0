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

#include "run_settings.hpp"

#include <initializer_list>
#include <utility>

#include "amount.hpp"
#include "tarvel.hpp"

namespace tarvel {
namespace {

using common::check;

// Closes a file when the block that opened it is left, also by an error.
// An error from close() after a failed read is dropped: the read's error is
// the one the caller gets.
class ClosingFile {
public:
    explicit ClosingFile(Ref file) : file_(std::move(file)) {}
    ClosingFile(const ClosingFile&) = delete;
    ClosingFile& operator=(const ClosingFile&) = delete;
    ~ClosingFile()
    {
        if (!file_) return;
        Ref pending = Ref::steal(PyErr_GetRaisedException());
        Ref closed = Ref::steal(PyObject_CallMethod(file_.get(), "close", nullptr));
        PyErr_Clear();
        PyErr_SetRaisedException(pending.release());
    }

    PyObject* get() const noexcept { return file_.get(); }

    // The close of the normal path, whose error propagates.
    void close()
    {
        static Name close_method{"close"};
        Ref file = std::move(file_);
        common::call_method(file.get(), close_method);
    }

private:
    Ref file_;
};

bool is_empty_file(PyObject* file_path)
{
    static Name os_module{"os"}, stat{"stat"}, st_size{"st_size"};
    Ref os = global(os_module);
    Ref query = common::get_attribute(os.get(), stat);
    Ref status = common::call(query.get(), file_path);
    Ref size = common::get_attribute(status.get(), st_size);
    Ref zero = amount::integer(0);
    return amount::equal(size.get(), zero.get());
}

Ref parse_file(PyObject* file_path)
{
    static Name open{"open"}, json_module{"json"}, load{"load"};
    Ref opener = global(open);
    ClosingFile file{common::call(opener.get(), file_path)};
    Ref json = global(json_module);
    Ref parse = common::get_attribute(json.get(), load);
    Ref parsed = common::call(parse.get(), file.get());
    file.close();
    return parsed;
}

// process_data(data)[index]
Ref processed(PyObject* data, Py_ssize_t index)
{
    static Name process{"process_data"};
    Ref split = global(process);
    Ref values = common::call(split.get(), data);
    Ref where = check(PyLong_FromSsize_t(index));
    return check(PyObject_GetItem(values.get(), where.get()));
}

}  // namespace

bool is_no_pause_value(PyObject* value)
{
    static Name nothing{""}, blank{" "}, zero_text{"0"};
    for (PyObject* no_pause : {Py_None, Py_False, nothing.get(), blank.get(), zero_text.get()}) {
        if (amount::equal(value, no_pause)) return true;
    }
    return false;
}

Ref run_settings_from(PyObject* data)
{
    Ref first = processed(data, 0);
    Ref pause = is_no_pause_value(first.get()) ? amount::integer(0) : check(PyNumber_Long(first.get()));
    Ref zero = amount::integer(0);
    Ref pause_time = amount::compare(pause.get(), zero.get(), Py_NE) ? check(PyNumber_Long(processed(data, 1).get()))
                                                                      : amount::integer(0);
    Ref option = processed(data, 2);
    Ref triple = check(PyList_New(3));
    PyList_SET_ITEM(triple.get(), 0, pause.release());
    PyList_SET_ITEM(triple.get(), 1, pause_time.release());
    PyList_SET_ITEM(triple.get(), 2, option.release());
    return triple;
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
        Ref pause_value = common::call_method(data, get, pause.get());
        Ref mins_value = common::call_method(data, get, mins.get());
        Ref option_value = common::call_method(data, get, option.get());
        return check(PyTuple_Pack(3, pause_value.get(), mins_value.get(), option_value.get()));
    });
}

}  // namespace tarvel
