#include "module_calls.hpp"

#include <array>

namespace tarvel::live {
namespace {

using OneArgument = PyObject* (*)(PyObject*, PyObject*);

Ref call_one_argument(Function which, Name& name, OneArgument own, PyObject* argument)
{
    Ref function = global(name);
    if (function.get() == own_function(which)) return common::check(own(nullptr, argument));
    return common::call(function.get(), argument);
}

}  // namespace

Ref call_read_data_from_file(PyObject* file_path)
{
    static Name name{"read_data_from_file"};
    return call_one_argument(Function::read_data_from_file, name, read_data_from_file, file_path);
}

Ref call_get_dozen(PyObject* result)
{
    static Name name{"get_dozen"};
    return call_one_argument(Function::get_dozen, name, get_dozen, result);
}

Ref call_bet_on_dozens(PyObject* casino, PyObject* table, PyObject* option, PyObject* results, PyObject* first_round)
{
    static Name name{"bet_on_dozens"};
    Ref function = global(name);
    if (function.get() == own_function(Function::bet_on_dozens)) {
        const std::array<PyObject*, 5> argv{casino, table, option, results, first_round};
        return common::check(bet_on_dozens(nullptr, argv.data(), 5, nullptr));
    }
    return common::call(function.get(), casino, table, option, results, first_round);
}

}  // namespace tarvel::live
