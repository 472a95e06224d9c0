// Text inserted after the first line that contains an anchor.
//
//     def add_code_after_line(file_path, code_to_add, target_line):
//         try:
//             with open(file_path, 'r') as file:
//                 lines = file.readlines()
//             new_lines = []
//             code_added = False
//             for i, line in enumerate(lines):
//                 new_lines.append(line)
//                 if not code_added and target_line in line:
//                     ...                     # what each operation copies, see AtAnchor
//                     new_lines.append(code_to_add)
//                     code_added = True
//             if not code_added:
//                 print(f"Target line '{target_line}' not found in file. Code not added.")
//                 return
//             <file_path gets the text of new_lines>   # replace_contents
//         except Exception as e:
//             print(f"An error occurred: {e}")
//
// The lines copied in front of the text are copied again on their own turn,
// so they stand both before and after it.

#include "common/entry_point.hpp"
#include "common/with_block.hpp"
#include "installer/installer.hpp"
#include "installer/line_insertion.hpp"
#include "installer/names.hpp"
#include "installer/text_file.hpp"

namespace installer {
namespace {

enum class AtAnchor {
    // if line.endswith('\n'): new_lines[-1] = line.rstrip('\n')
    drop_line_break,
    // if i + 1 < len(lines): new_lines.append(lines[i + 1])
    copy_next_line,
    // if i + 3 < len(lines): new_lines.extend(lines[i + 1:i + 4])
    copy_next_three_lines,
};

void append(PyObject* list, PyObject* item) { check_status(PyList_Append(list, item)); }

// The result list, or an empty Ref when no line holds the anchor.
Ref with_insertion(PyObject* lines, PyObject* code_to_add, PyObject* target_line, AtAnchor at_anchor)
{
    const Py_ssize_t count = PyTuple_GET_SIZE(lines);
    Ref new_lines = check(PyList_New(0));
    bool code_added = false;
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* line = PyTuple_GET_ITEM(lines, i);  // borrowed from the tuple
        append(new_lines.get(), line);
        if (code_added || check_status(PySequence_Contains(line, target_line)) == 0) continue;
        switch (at_anchor) {
        case AtAnchor::drop_line_break:
            if (common::truth(call_method(line, names::endswith, names::str_line_feed.get()).get())) {
                Ref stripped = call_method(line, names::rstrip, names::str_line_feed.get());
                check_status(PyList_SetItem(new_lines.get(), PyList_GET_SIZE(new_lines.get()) - 1, stripped.release()));
            }
            break;
        case AtAnchor::copy_next_line:
            if (i + 1 < count) append(new_lines.get(), PyTuple_GET_ITEM(lines, i + 1));
            break;
        case AtAnchor::copy_next_three_lines:
            if (i + 3 < count) {
                for (Py_ssize_t next = i + 1; next <= i + 3; ++next) append(new_lines.get(), PyTuple_GET_ITEM(lines, next));
            }
            break;
        }
        append(new_lines.get(), code_to_add);
        code_added = true;
    }
    if (!code_added) return Ref();
    return new_lines;
}

void insert(PyObject* file_path, PyObject* code_to_add, PyObject* target_line, AtAnchor at_anchor)
{
    // A tuple, so that the walk sees the lines as they were read.
    Ref lines = check(PySequence_Tuple(read_lines(file_path).get()));
    Ref new_lines = with_insertion(lines.get(), code_to_add, target_line, at_anchor);
    if (!new_lines) {
        Ref shown = check(PyObject_Format(target_line, names::str_empty.get()));
        common::print_line(check(PyUnicode_FromFormat("Target line '%U' not found in file. Code not added.", shown.get())));
        return;
    }
    replace_contents(file_path, new_lines.get());
}

// The body of the three entry points: the file rewritten with the code put in
// where `at_anchor` says; an ordinary error is reported, not raised.
Ref run_insertion(Handle file_path, Handle code_to_add, Handle target_line, AtAnchor at_anchor)
{
    if (!common::run_translating([&] { insert(file_path, code_to_add, target_line, at_anchor); })) {
        report_ordinary_error();
    }
    return Ref::borrow(Py_None);
}

template <AtAnchor at_anchor>
Ref insertion(Handle file_path, Handle code_to_add, Handle target_line)
{
    return run_insertion(file_path, code_to_add, target_line, at_anchor);
}

// The three share one calling form.
constexpr const char* insertion_parameters[] = {"file_path", "code_to_add", "target_line"};

constexpr common::EntryPoint after_line_entry{"Add_strategy_Tarvel.add_code_after_line", insertion_parameters};
constexpr common::EntryPoint after_two_lines_entry{"Add_strategy_Tarvel.add_code_after_two_lines",
                                                   insertion_parameters};
constexpr common::EntryPoint after_three_lines_entry{"Add_strategy_Tarvel.add_code_after_three_lines",
                                                     insertion_parameters};

}  // namespace

// Anything outside the ordinary exceptions (an interrupt, a request to exit)
// stays set and leaves the function; an error of the report itself has the
// reported one as its context.
void report_ordinary_error()
{
    if (!PyErr_ExceptionMatches(PyExc_Exception)) common::throw_python_error();
    Ref error = Ref::steal(PyErr_GetRaisedException());
    common::while_handling(error, [&] {
        Ref shown = check(PyObject_Format(error.get(), names::str_empty.get()));
        common::print_line(check(PyUnicode_FromFormat("An error occurred: %U", shown.get())));
    });
}

// ---- entry points ------------------------------------------------------------

// … A without its "\n", T, N1, N2, …
PyObject* add_code_after_line(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return after_line_entry.call(args, nargs, kwnames, insertion<AtAnchor::drop_line_break>);
}

// … A, N1, T, N1, N2, …
PyObject* add_code_after_two_lines(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return after_two_lines_entry.call(args, nargs, kwnames, insertion<AtAnchor::copy_next_line>);
}

// … A, N1, N2, N3, T, N1, N2, N3, …
PyObject* add_code_after_three_lines(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    return after_three_lines_entry.call(args, nargs, kwnames, insertion<AtAnchor::copy_next_three_lines>);
}

const char* const add_code_after_line_text_signature = after_line_entry.text_signature();
const char* const add_code_after_two_lines_text_signature = after_two_lines_entry.text_signature();
const char* const add_code_after_three_lines_text_signature = after_three_lines_entry.text_signature();

}  // namespace installer
