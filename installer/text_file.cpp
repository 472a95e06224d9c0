// The rewrite, as the module's code would write it:
//
//     target = os.path.realpath(file_path)
//     with open(target, 'rb+'): pass            # may the file itself be written?
//     permission_bits = os.stat(target).st_mode & 0o7777
//     descriptor, temporary = tempfile.mkstemp(None, None, os.path.dirname(target))
//     try:
//         os.close(descriptor)
//         with open(temporary, 'w') as file:
//             for piece in pieces: file.write(piece)
//             file.flush()
//             os.fsync(file.fileno())
//         os.chmod(temporary, permission_bits)
//         try:
//             os.replace(temporary, target)
//         except PermissionError:       # the swap is refused, writing may not be
//             with open(target, 'w') as file:
//                 for piece in pieces: file.write(piece)
//             os.remove(temporary)          # (an error here is ignored)
//     except BaseException:
//         if the descriptor was not closed: os.close(descriptor)   # (ignored)
//         if the copy was opened: file.close()                       # (ignored)
//         try: os.remove(temporary)
//         except BaseException: pass   # the first error is the one raised
//         raise
//
// Windows refuses the swap over a file that another program holds open
// without delete sharing (a page open in the host), and Linux refuses it in
// a directory that may not be written; the file itself can still be
// written then, which is what the rewrite in place does. A temporary file
// that is still open cannot be removed on Windows: it is closed first.

#include "text_file.hpp"

#include <utility>

#include "../common/files.hpp"

namespace installer {
namespace {

using common::call;
using common::call_method;
using common::check;
using common::get_attribute;

Name close_name{"close"};
Name read_mode{"r"};
Name write_mode{"w"};
Name update_mode{"rb+"};

Ref read_whole(PyObject* file_path, Name& how)
{
    Ref result;
    common::with_open(file_path, read_mode, [&](Handle file) { result = call_method(file, how); });
    return result;
}

Ref item(PyObject* sequence, Py_ssize_t index) { return check(PySequence_GetItem(sequence, index)); }

}  // namespace

Ref read_lines(PyObject* file_path)
{
    static Name readlines{"readlines"};
    return read_whole(file_path, readlines);
}

Ref read_text(PyObject* file_path)
{
    static Name read{"read"};
    return read_whole(file_path, read);
}

void replace_contents(PyObject* file_path, PyObject* pieces)
{
    static Name path_name{"path"}, realpath{"realpath"}, dirname{"dirname"}, stat{"stat"},
        st_mode{"st_mode"}, mkstemp{"mkstemp"}, write{"write"}, flush{"flush"}, fileno{"fileno"}, fsync{"fsync"},
        chmod{"chmod"}, replace{"replace"}, remove{"remove"};

    Ref os = global(common::names::os);
    Ref os_path = get_attribute(os.get(), path_name);
    // Writing in place goes through a link to the file it names: so does the
    // replacement, which would otherwise put a plain file where the link was.
    Ref target = call_method(os_path.get(), realpath, file_path);
    // Renaming needs only the directory's permission; a file that writing in
    // place could not open stays refused, with the interpreter's own error.
    common::with_open(target, update_mode, [](Handle) {});
    Ref mode = get_attribute(call_method(os.get(), stat, target.get()).get(), st_mode);
    Ref mask = check(PyLong_FromLong(07777));
    Ref permission_bits = check(PyNumber_And(mode.get(), mask.get()));

    Ref directory = call_method(os_path.get(), dirname, target.get());
    Ref tempfile = check(PyImport_ImportModule("tempfile"));
    Ref made = call_method(tempfile.get(), mkstemp, Py_None, Py_None, directory.get());
    Ref descriptor = item(made.get(), 0);
    Ref temporary = item(made.get(), 1);

    const auto write_pieces = [&](Handle file) {
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(pieces); ++i) {
            Ref piece = Ref::borrow(PyList_GET_ITEM(pieces, i));
            call_method(file, write, piece.get());
        }
    };
    // The temporary copy is gone afterwards; a failed removal is not the
    // rewrite's error.
    const auto remove_temporary = [&] {
        Ref removed = Ref::steal(PyObject_CallMethodOneArg(os.get(), remove.get(), temporary.get()));
        if (!removed) PyErr_Clear();
    };

    bool descriptor_closed = false;
    bool written_in_place = false;
    Ref copy;  // the temporary file object, once opened
    const bool rewritten = common::run_translating([&] {
        call_method(os.get(), close_name, descriptor.get());
        descriptor_closed = true;
        common::with_open(temporary, write_mode, [&](Handle file) {
            copy = Ref::borrow(file.get());
            write_pieces(file);
            call_method(file, flush);
            Ref number = call_method(file, fileno);
            call_method(os.get(), fsync, number.get());
        });
        call_method(os.get(), chmod, temporary.get(), permission_bits.get());
        if (common::run_translating([&] { call_method(os.get(), replace, temporary.get(), target.get()); })) return;
        if (!PyErr_ExceptionMatches(PyExc_PermissionError)) common::throw_python_error();
        // The swap is refused: write the file in place. An error there has
        // the refusal as its context, as in an except block.
        Ref refused = Ref::steal(PyErr_GetRaisedException());
        if (!common::run_translating([&] { common::with_open(target, write_mode, write_pieces); })) {
            common::raise_in_context_of(std::move(refused));
        }
        written_in_place = true;
    });
    if (rewritten) {
        if (written_in_place) remove_temporary();
        return;
    }

    // Leave no half-written copy behind; the error that stopped the rewrite
    // is the one reported. A descriptor or file whose close failed may still
    // be open, and an open file cannot be removed on Windows: both are
    // closed first (closing a closed file does nothing).
    Ref pending = Ref::steal(PyErr_GetRaisedException());
    if (!descriptor_closed) {
        Ref closed = Ref::steal(PyObject_CallMethodOneArg(os.get(), close_name.get(), descriptor.get()));
        if (!closed) PyErr_Clear();
    }
    if (copy) {
        Ref closed = Ref::steal(PyObject_CallMethodNoArgs(copy.get(), close_name.get()));
        if (!closed) PyErr_Clear();
        copy = Ref();
    }
    remove_temporary();
    PyErr_SetRaisedException(pending.release());
    common::throw_python_error();
}

}  // namespace installer
