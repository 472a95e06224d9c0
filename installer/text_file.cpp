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
//         os.replace(temporary, target)
//     except BaseException:
//         try: os.remove(temporary)
//         except BaseException: pass   # the first error is the one raised
//         raise

#include "text_file.hpp"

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

    const bool replaced = common::run_translating([&] {
        call_method(os.get(), close_name, descriptor.get());
        common::with_open(temporary, write_mode, [&](Handle file) {
            for (Py_ssize_t i = 0; i < PyList_GET_SIZE(pieces); ++i) {
                Ref piece = Ref::borrow(PyList_GET_ITEM(pieces, i));
                call_method(file, write, piece.get());
            }
            call_method(file, flush);
            Ref number = call_method(file, fileno);
            call_method(os.get(), fsync, number.get());
        });
        call_method(os.get(), chmod, temporary.get(), permission_bits.get());
        call_method(os.get(), replace, temporary.get(), target.get());
    });
    if (replaced) return;

    // Leave no half-written copy behind; the error that stopped the rewrite
    // is the one reported.
    Ref pending = Ref::steal(PyErr_GetRaisedException());
    Ref removed = Ref::steal(PyObject_CallMethodOneArg(os.get(), remove.get(), temporary.get()));
    if (!removed) PyErr_Clear();
    PyErr_SetRaisedException(pending.release());
    common::throw_python_error();
}

}  // namespace installer
