#include "common/arguments.hpp"

#include "common/error.hpp"

namespace common {
namespace {

[[noreturn]] void raise_count_error(const Signature& sig, bool too_many, Py_ssize_t given)
{
    const bool has_defaults = sig.required < sig.count;
    const char* bound = !has_defaults ? "exactly" : (too_many ? "at most" : "at least");
    const Py_ssize_t expected = too_many ? sig.count : sig.required;
    PyErr_Format(PyExc_TypeError, "%.200s() takes %.8s %zd positional argument%.1s (%zd given)", sig.name, bound,
                 expected, expected == 1 ? "" : "s", given);
    throw_python_error();
}

bool is_name(PyObject* keyword, const char* name)
{
    return PyUnicode_Check(keyword) && PyUnicode_CompareWithASCIIString(keyword, name) == 0;
}

// Index of the keyword that names parameter `name`, or -1.
Py_ssize_t find_keyword(PyObject* kwnames, const char* name)
{
    const Py_ssize_t n = PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; k < n; ++k) {
        if (is_name(PyTuple_GET_ITEM(kwnames, k), name)) return k;
    }
    return -1;
}

Py_ssize_t find_parameter(const Signature& sig, PyObject* keyword)
{
    for (Py_ssize_t i = 0; i < sig.count; ++i) {
        if (is_name(keyword, sig.params[i])) return i;
    }
    return -1;
}

}  // namespace

void parse_arguments(const Signature& sig, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                     PyObject** out)
{
    if (nargs > sig.count) raise_count_error(sig, true, nargs);
    for (Py_ssize_t i = 0; i < sig.count; ++i) out[i] = i < nargs ? args[i] : nullptr;

    const Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    if (nkw == 0) {
        if (nargs < sig.required) raise_count_error(sig, false, nargs);
        return;
    }

    // Fill the parameters after the positional ones from the keywords, in
    // parameter order; the first required one still missing is reported.
    PyObject* const* kwvalues = args + nargs;
    Py_ssize_t used = 0;
    for (Py_ssize_t i = nargs; i < sig.count; ++i) {
        const Py_ssize_t k = find_keyword(kwnames, sig.params[i]);
        if (k >= 0) {
            out[i] = kwvalues[k];
            ++used;
        } else if (i < sig.required) {
            raise_count_error(sig, false, i);
        }
    }
    if (used == nkw) return;

    // Some keyword was not consumed: name the first offending one.
    for (Py_ssize_t k = 0; k < nkw; ++k) {
        PyObject* keyword = PyTuple_GET_ITEM(kwnames, k);
        if (!PyUnicode_Check(keyword)) {
            PyErr_Format(PyExc_TypeError, "%.200s() keywords must be strings", sig.name);
            throw_python_error();
        }
        const Py_ssize_t i = find_parameter(sig, keyword);
        if (i < 0) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", sig.name, keyword);
            throw_python_error();
        }
        // Also a keyword given twice, which only a direct vectorcall can pass.
        if (i < nargs || find_keyword(kwnames, sig.params[i]) != k) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for keyword argument '%U'", sig.name, keyword);
            throw_python_error();
        }
    }
}

}  // namespace common
