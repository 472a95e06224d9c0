// The rewrite, as the module's code would write it:
//
//     with open(file_path, 'ab'): pass        # may the file be written (or made)?
//     temporary = None
//     try:
//         target = os.path.realpath(file_path)
//         original = os.stat(target)
//         if original.st_nlink <= 1:           # else its other names must see the text
//             descriptor, temporary = tempfile.mkstemp(None, None, os.path.dirname(target))
//     except OSError as error:
//         if not refused(error): raise naming_file_path(error)
//         rewrite_in_place(); return
//     if temporary is None:
//         rewrite_in_place(); return
//     in_place = False
//     try:
//         os.close(descriptor)
//         with open(temporary, 'w') as file:
//             for piece in pieces: file.write(piece)
//             file.flush()
//             os.fsync(file.fileno())
//         try:
//             made = os.stat(temporary)
//             if (made.st_uid, made.st_gid) != (original.st_uid, original.st_gid):
//                 os.chown(temporary, original.st_uid, original.st_gid)
//             os.chmod(temporary, original.st_mode & 0o7777)
//             os.replace(temporary, target)
//         except OSError as error:
//             if not refused(error): raise
//             in_place = True
//             rewrite_in_place()
//             os.remove(temporary)              # (an error here is ignored)
//     except BaseException as error:
//         if the descriptor was not closed: os.close(descriptor)   # (ignored)
//         if the copy was opened: file.close()                       # (ignored)
//         try: os.remove(temporary)
//         except BaseException: pass   # the first error is the one raised
//         raise error if in_place else naming_file_path(error)
//
// where
//
//     def rewrite_in_place():
//         with open(file_path, 'w') as file:
//             for piece in pieces: file.write(piece)
//
//     def refused(error):    # the copy cannot stand for the file here
//         return isinstance(error, PermissionError) or error.errno in (errno.EROFS, errno.EBUSY, errno.EXDEV)
//
//     def naming_file_path(error):
//         if isinstance(error, OSError) and error.filename is not None:
//             error.filename = os.fspath(file_path)
//             del error.filename2
//         return error
//
// The copy and the swap only guard the file against being left cut short;
// they never make the rewrite fail where writing in place succeeds. So the
// file is written in place whenever the copy cannot be made or swapped in:
// a directory that may not be written (or is read-only) while the file may
// be, a swap refused (Windows refuses it over a file that another program
// holds open without delete sharing) or impossible (a file mounted on its
// own, another file system), an owner or group the process cannot give the
// copy; and when the swap would change what the file is, for a file with
// other names. Any other failure of the copy (no space, an I/O error, no
// memory) is reported and the file kept: writing in place would then cut it
// short. Every error names the file as the caller gave it, as writing in
// place would, never the copy or the resolved path. A temporary file that
// is still open cannot be removed on Windows: it is closed first.

#include "installer/text_file.hpp"

#include <initializer_list>
#include <utility>

#include "common/files.hpp"
#include "installer/names.hpp"

namespace installer {
namespace {

Ref read_whole(PyObject* file_path, Name& how)
{
    Ref result;
    common::with_open(file_path, names::read_mode, [&](Handle file) { result = call_method(file, how); });
    return result;
}

Ref item(PyObject* sequence, Py_ssize_t index) { return check(PySequence_GetItem(sequence, index)); }

bool equal(Handle left, Handle right) { return check_status(PyObject_RichCompareBool(left, right, Py_EQ)) != 0; }

// Whether `error` says that the copy cannot stand for the file here, so
// that the file is to be written in place. The numbers are the
// interpreter's own: they differ between platforms.
bool refuses_copy(PyObject* error)
{
    if (PyErr_GivenExceptionMatches(error, PyExc_PermissionError)) return true;
    if (!PyErr_GivenExceptionMatches(error, PyExc_OSError)) return false;
    Ref number = get_attribute(error, names::errno_number);
    Ref codes = check(PyImport_ImportModule("errno"));
    for (Name* code : {&names::read_only, &names::busy, &names::other_device}) {
        if (equal(number, get_attribute(codes, *code))) return true;
    }
    return false;
}

// Takes the pending error into `refusal` when it refuses the copy;
// otherwise leaves it pending and answers false.
bool take_refusal(Ref& refusal)
{
    Ref error = Ref::steal(PyErr_GetRaisedException());
    bool refused = false;
    if (!common::run_translating([&] { refused = refuses_copy(error.get()); })) {
        common::raise_in_context_of(std::move(error));
    }
    if (!refused) {
        PyErr_SetRaisedException(error.release());
        return false;
    }
    refusal = std::move(error);
    return true;
}

// Raises the pending error; an OSError that names a file (the copy, the
// resolved path) names `file_path` as given instead, alone.
[[noreturn]] void raise_naming(PyObject* file_path)
{
    if (!PyErr_ExceptionMatches(PyExc_OSError)) common::throw_python_error();
    Ref error = Ref::steal(PyErr_GetRaisedException());
    if (!common::run_translating([&] {
            if (get_attribute(error, names::filename).get() == Py_None) return;
            Ref given = check(PyOS_FSPath(file_path));
            check_status(PyObject_SetAttr(error.get(), names::filename.get(), given.get()));
            check_status(PyObject_DelAttr(error.get(), names::filename2.get()));
        })) {
        common::raise_in_context_of(std::move(error));
    }
    PyErr_SetRaisedException(error.release());
    common::throw_python_error();
}

}  // namespace

Ref read_lines(PyObject* file_path)
{
    return read_whole(file_path, names::readlines);
}

Ref read_text(PyObject* file_path)
{
    return read_whole(file_path, names::read);
}

void replace_contents(PyObject* file_path, PyObject* pieces)
{
    // A file that writing in place could not open (or make) stays refused,
    // with the interpreter's own error; the copy needs only the directory.
    common::with_open(file_path, names::append_mode, [](Handle) {});

    const auto write_pieces = [&](Handle file) {
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(pieces); ++i) {
            Ref piece = Ref::borrow(PyList_GET_ITEM(pieces, i));
            call_method(file, names::write, piece.get());
        }
    };
    const auto rewrite_in_place = [&] { common::with_open(file_path, names::write_mode, write_pieces); };
    // After a refusal an error of the rewrite in place has the refusal as
    // its context, as in an except block.
    const auto rewrite_in_place_after = [&](Ref refusal) {
        if (!common::run_translating(rewrite_in_place)) common::raise_in_context_of(std::move(refusal));
    };

    Ref os;
    Ref target;
    Ref original;  // os.stat of the file
    Ref made;      // what mkstemp returned, unless the file is written in place
    Ref refusal;   // why the copy gave way, when it was refused
    if (!common::run_translating([&] {
            os = global(names::os);
            Ref os_path = get_attribute(os, names::path);
            // Writing in place goes through a link to the file it names: so
            // does the swap, which would otherwise put a plain file where
            // the link was.
            target = call_method(os_path, names::realpath, file_path);
            original = call_method(os, names::stat, target);
            Ref links = get_attribute(original, names::st_nlink);
            Ref one = check(PyLong_FromLong(1));
            if (check_status(PyObject_RichCompareBool(links.get(), one.get(), Py_GT)) != 0) return;
            Ref directory = call_method(os_path, names::dirname, target);
            Ref tempfile = check(PyImport_ImportModule("tempfile"));
            made = call_method(tempfile, names::mkstemp, Py_None, Py_None, directory);
        })) {
        if (!take_refusal(refusal)) raise_naming(file_path);
        rewrite_in_place_after(std::move(refusal));
        return;
    }
    if (!made) {
        rewrite_in_place();
        return;
    }

    Ref descriptor = item(made.get(), 0);
    Ref temporary = item(made.get(), 1);
    // The copy's path as the file system takes it, made while there is
    // memory: os.remove given it allocates nothing, so that a copy is not
    // left behind when its removal by name fails for want of memory.
    Ref encoded_temporary = Ref::steal(PyUnicode_EncodeFSDefault(temporary.get()));
    if (!encoded_temporary) PyErr_Clear();
    // The temporary copy is gone afterwards; a failed removal is not the
    // rewrite's error.
    const auto remove_temporary = [&] {
        Ref removed = Ref::steal(PyObject_CallMethodOneArg(os.get(), names::remove.get(), temporary.get()));
        if (!removed && encoded_temporary && PyErr_ExceptionMatches(PyExc_MemoryError)) {
            PyErr_Clear();
            removed = Ref::steal(PyObject_CallMethodOneArg(os.get(), names::remove.get(), encoded_temporary.get()));
        }
        if (!removed) PyErr_Clear();
    };
    // The copy gets the original's owner, group and permission bits (the
    // owner first: giving one clears the set-user-ID bits), then takes its
    // place.
    const auto swap = [&] {
        Ref copy_status = call_method(os, names::stat, temporary);
        Ref copy_uid = get_attribute(copy_status, names::st_uid);
        Ref copy_gid = get_attribute(copy_status, names::st_gid);
        Ref uid = get_attribute(original, names::st_uid);
        Ref gid = get_attribute(original, names::st_gid);
        if (!equal(copy_uid, uid) || !equal(copy_gid, gid)) call_method(os, names::chown, temporary, uid, gid);
        Ref mask = check(PyLong_FromLong(07777));
        Ref permission_bits = check(PyNumber_And(get_attribute(original, names::st_mode).get(), mask.get()));
        call_method(os, names::chmod, temporary, permission_bits);
        call_method(os, names::replace, temporary, target);
    };

    bool descriptor_closed = false;
    bool written_in_place = false;
    Ref copy;  // the temporary file object, once opened
    const bool rewritten = common::run_translating([&] {
        call_method(os.get(), common::names::close, descriptor.get());
        descriptor_closed = true;
        common::with_open(temporary, names::write_mode, [&](Handle file) {
            copy = Ref::borrow(file.get());
            write_pieces(file);
            call_method(file, names::flush);
            Ref number = call_method(file, names::fileno);
            call_method(os.get(), names::fsync, number.get());
        });
        if (common::run_translating(swap)) return;
        Ref refused;
        if (!take_refusal(refused)) common::throw_python_error();
        written_in_place = true;
        rewrite_in_place_after(std::move(refused));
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
        Ref closed = Ref::steal(PyObject_CallMethodOneArg(os.get(), common::names::close.get(), descriptor.get()));
        if (!closed) PyErr_Clear();
    }
    if (copy) {
        Ref closed = Ref::steal(PyObject_CallMethodNoArgs(copy.get(), common::names::close.get()));
        if (!closed) PyErr_Clear();
        copy = Ref();
    }
    remove_temporary();
    PyErr_SetRaisedException(pending.release());
    // An error of the rewrite in place is raised as it is.
    if (written_in_place) common::throw_python_error();
    raise_naming(file_path);
}

}  // namespace installer
