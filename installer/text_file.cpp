// The rewrite, as the module's code would write it:
//
//     def replace_contents(file_path, pieces):
//         with open(file_path, 'ab'): pass        # may the file be written (or made)?
//         try:
//             target, original, descriptor, temporary = make_the_copy()
//         except OSError as error:
//             if not gives_way(error): raise naming_file_path(error)
//             rewrite_in_place(); return
//         if temporary is None:                   # the file has other names
//             rewrite_in_place(); return
//         try:
//             write_the_copy()
//             keep_the_metadata()
//             swap()
//         except BaseException as error:
//             discard_the_copy()                  # (its errors are ignored)
//             if not gives_way(error): raise naming_file_path(error)
//             rewrite_in_place()                  # (its error is raised as it is)
//
// with the steps
//
//     def make_the_copy():
//         target = os.path.realpath(file_path)
//         original = os.stat(target)
//         if original.st_nlink > 1:               # its other names must see the text
//             return target, original, None, None
//         descriptor, temporary = tempfile.mkstemp(None, None, os.path.dirname(target))
//         return target, original, descriptor, temporary
//
//     def write_the_copy():
//         os.close(descriptor)
//         with open(temporary, 'w') as file:
//             for piece in pieces: file.write(piece)
//             file.flush()
//             os.fsync(file.fileno())
//
//     def keep_the_metadata():
//         made = os.stat(temporary)
//         if (made.st_uid, made.st_gid) != (original.st_uid, original.st_gid):
//             os.chown(temporary, original.st_uid, original.st_gid)
//         if sys.platform == 'linux':             # the extended attributes the process can see
//             try:
//                 kept = os.listxattr(target)
//             except OSError as error:
//                 if error.errno not in codes('ENOTSUP', 'EOPNOTSUPP'): raise
//                 kept = None                     # a file system without them
//             if kept is not None:
//                 for name in os.listxattr(temporary):
//                     if name not in kept: os.removexattr(temporary, name)
//                 for name in kept:
//                     os.setxattr(temporary, name, os.getxattr(target, name))
//         if sys.platform != 'win32':            # (Windows: the swap gives the copy the page's)
//             os.chmod(temporary, original.st_mode & 0o7777)
//
//     def swap():
//         replace = os.replace
//         if sys.platform == 'win32' and replace is nt.replace:   # the interpreter's own
//             replace_file(target, temporary, file_path)
//         else:
//             replace(temporary, target)
//
//     def discard_the_copy():
//         if the descriptor was not closed: os.close(descriptor)     # (ignored)
//         if the copy was opened: file.close()                       # (ignored)
//         os.remove(temporary)                                       # (ignored)
//
//     def rewrite_in_place():
//         with open(file_path, 'rb') as file:
//             old = file.read()
//         try:
//             with open(file_path, 'w') as file:
//                 for piece in pieces: file.write(piece)
//         except BaseException:
//             with open(file_path, 'wb') as file:  # the file as it was, byte for byte
//                 file.write(old)
//             raise
//
// where replace_file is, on Windows,
//
//     def replace_file(target, temporary, file_path):
//         if another program holds target open without delete sharing:
//             raise PermissionError(file_path)    # refused, as ReplaceFileW would refuse it
//         if not ReplaceFileW(target, temporary, None, 0, None, None):
//             code = GetLastError()
//             if code == 1175:                    # the page could not be taken away
//                 raise PermissionError(code, file_path)
//             if code in (1176, 1177, 2):          # the page's name is free, the copy whole
//                 os.replace(temporary, target)
//             else:
//                 raise OSError(code, file_path)  # its Windows error code, as os raises it
//
// and the rules
//
//     def gives_way(error):    # writing in place does what the copy cannot
//         return isinstance(error, PermissionError) or (isinstance(error, OSError) and error.errno in codes(
//             'EROFS', 'EBUSY', 'EXDEV', 'ENOTSUP', 'EOPNOTSUPP', 'ENOSPC', 'EDQUOT'))
//
//     def codes(*names):       # the interpreter's numbers, of the names this platform has
//         return tuple(getattr(errno, name) for name in names if hasattr(errno, name))
//
//     def naming_file_path(error):
//         if isinstance(error, OSError) and error.filename is not None:
//             error.filename = os.fspath(file_path)
//             del error.filename2
//         return error
//
// The copy and the swap guard the file against being left cut short; they
// never make the rewrite fail where writing in place succeeds. So the file
// is written in place whenever the copy cannot be made, kept like the page
// or swapped in: a directory that may not be written (or is read-only)
// while the file may be, a swap refused or impossible (a file mounted on
// its own, another file system), an owner, group or extended attribute the
// process cannot give the copy, a disk too full for a second copy of the
// page (no space, no inode, a quota); and when the swap would change what
// the file is, for a file with other names. The copy is gone before the
// file is written in place, so that its blocks are free again. Writing in
// place holds the page's bytes and, when it fails, puts them back before
// its error goes on: the page is never left cut short where its old bytes
// still fit. Any other failure of the copy (an I/O error, no memory) is
// reported and the file kept. Every error names the file as the caller gave
// it, as writing in place would, never the copy or the resolved path. A
// temporary file that is still open cannot be removed on Windows: it is
// closed first. The extended attributes kept are those the process may
// list: another process's trusted.* are not seen, as they are not by any
// copy this process makes.
//
// On Windows the swap is ReplaceFileW, which gives the copy the page's
// attributes (read-only, hidden, ...), ACL and alternate streams as it
// takes the page's place; os.replace's MoveFileExW would keep the copy's
// own and drop the streams. The copy is not given the page's read-only bit
// beforehand (a read-only copy could not be removed after a refused swap).
// No IGNORE_*_ERRORS flag is passed: a page whose ACL or attributes the copy
// cannot take makes ReplaceFileW fail, and, as a refusal, the page be
// written in place. A page held open without delete sharing is found before
// the call (some ReplaceFileWs, Wine's, would first make a temporary file of
// their own beside it and leave it there). With no backup name, its three
// codes of a partial swap mean: 1175, nothing moved (a refusal); 1176 and
// 1177, the page is gone from its name (removed, or moved to one of
// Windows' choosing) while the copy is whole, so os.replace puts the copy
// there; 2, there was no page to replace, as os.replace would find. A host
// that replaced os.replace (or the installer's os) gets its own called, as
// it does elsewhere.

#include "installer/text_file.hpp"

#include <initializer_list>
#include <utility>

#include "common/files.hpp"
#include "common/unpacking.hpp"
#include "installer/names.hpp"

// Windows, told by its header rather than by a macro of it (the Windows
// macros are kept out of the sources: tools/windows/check_macro_names);
// included last, after every header that could meet its min and max.
#if __has_include(<windows.h>)
#define TARVEL_REPLACE_FILE_W 1
#include <cstdint>
#include <memory>
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#endif

namespace installer {
namespace {

// ---- reading ---------------------------------------------------------------------

// with open(file_path, <mode>) as file: <local> = file.<how>()
// A replaced open whose __exit__ swallows the read's error leaves the local
// unbound, and its first use fails as the interpreter's does.
Ref read_whole(PyObject* file_path, Name& mode, Name& how, Name& local)
{
    Ref result;
    if (!common::with_open(file_path, mode, [&](Handle file) { result = call_method(file, how); })) {
        common::raise_unbound_local(local);
    }
    return result;
}

// ---- the rules -----------------------------------------------------------------------

// `left == right` as `in` and a tuple's comparison test each item: the same
// object is equal without being asked.
bool same_or_equal(Handle left, Handle right)
{
    return check_status(PyObject_RichCompareBool(left, right, Py_EQ)) != 0;
}

// error.errno in codes(*names): the numbers are the interpreter's own, which
// differ between platforms; a name this platform lacks is left out.
bool errno_among(PyObject* error, std::initializer_list<Name*> code_names)
{
    Ref number = get_attribute(error, names::str_errno);
    Ref codes = check(PyImport_ImportModule("errno"));
    for (Name* code_name : code_names) {
        Ref code = Ref::steal(PyObject_GetAttr(codes.get(), code_name->get()));
        if (!code) {
            if (!PyErr_ExceptionMatches(PyExc_AttributeError)) common::throw_python_error();
            PyErr_Clear();
            continue;
        }
        if (same_or_equal(number, code)) return true;
    }
    return false;
}

// Whether `error` says that the copy cannot stand for the file here (it
// may not be made or swapped in, cannot hold the page's metadata, or finds
// no room), so that the file is to be written in place.
bool gives_way(PyObject* error)
{
    if (PyErr_GivenExceptionMatches(error, PyExc_PermissionError)) return true;
    if (!PyErr_GivenExceptionMatches(error, PyExc_OSError)) return false;
    return errno_among(error, {&names::str_EROFS, &names::str_EBUSY, &names::str_EXDEV, &names::str_ENOTSUP, &names::str_EOPNOTSUPP,
                               &names::str_ENOSPC, &names::str_EDQUOT});
}

// Takes the pending error into `cause` when it gives way; otherwise leaves
// it pending and answers false. An error of the test itself is raised with
// the pending one as its context, as in an except block.
bool take_giving_way(Ref& cause)
{
    Ref error = Ref::steal(PyErr_GetRaisedException());
    bool giving_way = false;
    if (!common::run_translating([&] { giving_way = gives_way(error.get()); })) {
        common::raise_in_context_of(std::move(error));
    }
    if (!giving_way) {
        PyErr_SetRaisedException(error.release());
        return false;
    }
    cause = std::move(error);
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

// ---- writing in place ------------------------------------------------------------------

void write_pieces(PyObject* pieces, Handle file)
{
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(pieces); ++i) {
        Ref piece = Ref::borrow(PyList_GET_ITEM(pieces, i));
        call_method(file, names::write, piece.get());
    }
}

// The text written over the file itself, its old bytes put back when that
// fails (as bytes, so that its line endings survive). `handled`, when
// given, is the error that made the copy give way: the rewrite's own error
// has it as its context, as an error raised in its except block would.
void rewrite_in_place(PyObject* file_path, PyObject* pieces, Ref handled = Ref())
{
    Ref old;
    if (!common::run_translating([&] { old = read_whole(file_path, names::str_rb, names::read, common::names::str_old); })) {
        if (handled) common::raise_in_context_of(std::move(handled));
        common::throw_python_error();
    }
    if (common::run_translating([&] {
            common::with_open(file_path, names::str_w, [&](Handle file) { write_pieces(pieces, file); });
        })) {
        return;
    }
    Ref error = Ref::steal(PyErr_GetRaisedException());
    if (handled && handled.get() != error.get()) PyException_SetContext(error.get(), handled.release());
    if (!common::run_translating([&] {
            common::with_open(file_path, names::str_wb, [&](Handle file) { call_method(file, names::write, old); });
        })) {
        common::raise_in_context_of(std::move(error));
    }
    PyErr_SetRaisedException(error.release());
    common::throw_python_error();
}

// ---- the copy ------------------------------------------------------------------------------

// The temporary copy and what its steps share.
struct Copy {
    Copy(PyObject* given_path, PyObject* given_pieces) : file_path(given_path), pieces(given_pieces) {}

    PyObject* file_path;
    PyObject* pieces;
    Ref os;
    Ref target;      // the file itself, links resolved
    Ref original;    // os.stat of it
    Ref descriptor;  // what mkstemp returned, unless the file is written in place
    Ref temporary;
    // The copy's path as the file system takes it, made while there is
    // memory: os.remove given it allocates nothing, so that a copy is not
    // left behind when its removal by name fails for want of memory.
    Ref encoded_temporary;
    bool descriptor_closed = false;
    Ref file;  // the copy's file object, once opened
};

void make_the_copy(Copy& copy)
{
    copy.os = global(names::os);
    Ref os_path = get_attribute(copy.os, names::path);
    // Writing in place goes through a link to the file it names: so does
    // the swap, which would otherwise put a plain file where the link was.
    copy.target = call_method(os_path, names::realpath, copy.file_path);
    copy.original = call_method(copy.os, names::stat, copy.target);
    Ref links = get_attribute(copy.original, names::st_nlink);
    Ref one = check(PyLong_FromLong(1));
    if (check_status(PyObject_RichCompareBool(links.get(), one.get(), Py_GT)) != 0) return;
    Ref directory = call_method(os_path, names::dirname, copy.target);
    Ref tempfile = check(PyImport_ImportModule("tempfile"));
    Ref made = call_method(tempfile, names::mkstemp, Py_None, Py_None, directory);
    auto [descriptor, temporary] = common::unpack<2>(made);
    copy.descriptor = std::move(descriptor);
    copy.temporary = std::move(temporary);
    copy.encoded_temporary = Ref::steal(PyUnicode_EncodeFSDefault(copy.temporary.get()));
    if (!copy.encoded_temporary) PyErr_Clear();
}

void write_the_copy(Copy& copy)
{
    call_method(copy.os, common::names::close, copy.descriptor);
    copy.descriptor_closed = true;
    // What open gave is kept for discard_the_copy, which closes it even when
    // the block failed to enter (Windows removes no file that is open).
    copy.file = common::opened(copy.temporary, names::str_w);
    common::with_block(copy.file, [&](Handle file) {
        write_pieces(copy.pieces, file);
        call_method(file, names::flush);
        Ref number = call_method(file, names::fileno);
        call_method(copy.os, names::fsync, number);
    });
}

#ifdef __linux__
// Whether `error` says the file system has no extended attributes.
bool unsupported(PyObject* error) { return errno_among(error, {&names::str_ENOTSUP, &names::str_EOPNOTSUPP}); }

// The page's extended attributes, in every namespace the process may list,
// and no others (the copy may have inherited a default ACL the page lacks).
void keep_the_extended_attributes(Copy& copy)
{
    Ref kept = Ref::steal(PyObject_CallMethodOneArg(copy.os.get(), names::listxattr.get(), copy.target.get()));
    if (!kept) {
        Ref error = Ref::steal(PyErr_GetRaisedException());
        bool without_them = false;
        if (!common::run_translating([&] { without_them = unsupported(error.get()); })) {
            common::raise_in_context_of(std::move(error));
        }
        if (without_them) return;
        PyErr_SetRaisedException(error.release());
        common::throw_python_error();
    }
    // Tuples, walked as `for` walks the lists os gives.
    Ref inherited = check(PySequence_Tuple(call_method(copy.os, names::listxattr, copy.temporary).get()));
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(inherited.get()); ++i) {
        Ref name = Ref::borrow(PyTuple_GET_ITEM(inherited.get(), i));
        if (check_status(PySequence_Contains(kept.get(), name.get())) == 0) {
            call_method(copy.os, names::removexattr, copy.temporary, name);
        }
    }
    Ref names_kept = check(PySequence_Tuple(kept.get()));
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(names_kept.get()); ++i) {
        Ref name = Ref::borrow(PyTuple_GET_ITEM(names_kept.get(), i));
        Ref value = call_method(copy.os, names::getxattr, copy.target, name);
        call_method(copy.os, names::setxattr, copy.temporary, name, value);
    }
}
#endif

// The copy gets the original's owner and group (first: giving them clears
// the set-user-ID bits and file capabilities), its extended attributes,
// then its permission bits (last: an access ACL set on the copy rewrites
// the group bits).
void keep_the_metadata(Copy& copy)
{
    Ref made = call_method(copy.os, names::stat, copy.temporary);
    Ref copy_uid = get_attribute(made, names::st_uid);
    Ref copy_gid = get_attribute(made, names::st_gid);
    Ref uid = get_attribute(copy.original, names::st_uid);
    Ref gid = get_attribute(copy.original, names::st_gid);
    if (!same_or_equal(copy_uid, uid) || !same_or_equal(copy_gid, gid)) {
        call_method(copy.os, names::chown, copy.temporary, uid, gid);
    }
#ifdef __linux__
    keep_the_extended_attributes(copy);
#endif
#ifndef TARVEL_REPLACE_FILE_W
    Ref mask = check(PyLong_FromLong(07777));
    Ref permission_bits = check(PyNumber_And(get_attribute(copy.original, names::st_mode).get(), mask.get()));
    call_method(copy.os, names::chmod, copy.temporary, permission_bits);
#endif
}

#ifdef TARVEL_REPLACE_FILE_W
// The Win32 numbers used here, by value: their names in the Windows headers
// are macros, which the sources keep out.
constexpr DWORD delete_access = 0x00010000;            // DELETE
constexpr DWORD share_everything = 0x1 | 0x2 | 0x4;    // FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
constexpr DWORD open_existing = 3;                     // OPEN_EXISTING
constexpr DWORD no_replace_flags = 0;                  // no REPLACEFILE_IGNORE_MERGE_ERRORS, ..._ACL_ERRORS
// GetLastError's codes (winerror.h)
constexpr DWORD file_not_found = 2;                    // ERROR_FILE_NOT_FOUND
constexpr DWORD sharing_violation = 32;                // ERROR_SHARING_VIOLATION
constexpr DWORD unable_to_remove_replaced = 1175;      // ERROR_UNABLE_TO_REMOVE_REPLACED
constexpr DWORD unable_to_move_replacement = 1176;     // ERROR_UNABLE_TO_MOVE_REPLACEMENT
constexpr DWORD unable_to_move_replacement_2 = 1177;   // ERROR_UNABLE_TO_MOVE_REPLACEMENT_2

struct WideFree {
    void operator()(wchar_t* text) const noexcept { PyMem_Free(text); }
};
using WideText = std::unique_ptr<wchar_t, WideFree>;

// A path (str, bytes or path-like) as the wide text Windows takes.
WideText wide_path(Handle path)
{
    PyObject* decoded = nullptr;
    if (PyUnicode_FSDecoder(path.get(), &decoded) == 0) common::throw_python_error();
    Ref text = Ref::steal(decoded);
    WideText wide(PyUnicode_AsWideCharString(text.get(), nullptr));
    if (!wide) common::throw_python_error();
    return wide;
}

// Raises `type` of the Windows error `code`, naming the file as the caller
// gave it (the interpreter picks the errno and, for OSError, the subclass).
[[noreturn]] void raise_windows_error(PyObject* type, DWORD code, PyObject* file_path)
{
    PyErr_SetExcFromWindowsErrWithFilenameObject(type, static_cast<int>(code), file_path);
    common::throw_python_error();
}

// ReplaceFileW(target, temporary, NULL, 0, NULL, NULL), after a look at
// whether another program holds the page open without delete sharing (the
// DELETE access the swap needs, opened sharing everything and closed at
// once).
void replace_file(Copy& copy)
{
    WideText target = wide_path(copy.target);
    WideText temporary = wide_path(copy.temporary);
    DWORD code = 0;
    bool held = false;
    BOOL replaced = 0;
    Py_BEGIN_ALLOW_THREADS
    HANDLE page = CreateFileW(target.get(), delete_access, share_everything, nullptr, open_existing, 0, nullptr);
    if (page == reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1))) {  // INVALID_HANDLE_VALUE
        code = GetLastError();
        held = code == sharing_violation;
    } else {
        CloseHandle(page);
    }
    if (!held) {
        replaced = ReplaceFileW(target.get(), temporary.get(), nullptr, no_replace_flags, nullptr, nullptr);
        code = replaced ? 0 : GetLastError();
    }
    Py_END_ALLOW_THREADS
    if (held) raise_windows_error(PyExc_PermissionError, code, copy.file_path);
    if (replaced) return;
    if (code == unable_to_move_replacement || code == unable_to_move_replacement_2 || code == file_not_found) {
        call_method(copy.os, names::replace, copy.temporary, copy.target);
        return;
    }
    // Nothing moved: a refusal, which the interpreter's table of Windows
    // codes would not make a PermissionError.
    PyObject* type = code == unable_to_remove_replaced ? PyExc_PermissionError : PyExc_OSError;
    raise_windows_error(type, code, copy.file_path);
}
#endif

// os.replace(temporary, target), on Windows ReplaceFileW while os.replace
// is the interpreter's own.
void swap(Copy& copy)
{
#ifdef TARVEL_REPLACE_FILE_W
    Ref replace = get_attribute(copy.os, names::replace);
    Ref own = get_attribute(check(PyImport_ImportModule("nt")), names::replace);
    if (replace.get() == own.get()) {
        replace_file(copy);
        return;
    }
    call(replace, copy.temporary, copy.target);
#else
    call_method(copy.os, names::replace, copy.temporary, copy.target);
#endif
}

// Leaves no copy behind, whatever the error that stopped the rewrite, which
// stays the one reported (the pending one is kept aside meanwhile). A
// descriptor or file whose close failed may still be open, and an open file
// cannot be removed on Windows: both are closed first (closing a closed
// file does nothing).
void discard_the_copy(Copy& copy) noexcept
{
    Ref pending = Ref::steal(PyErr_GetRaisedException());
    if (!copy.descriptor_closed) {
        Ref closed = Ref::steal(
            PyObject_CallMethodOneArg(copy.os.get(), common::names::close.get(), copy.descriptor.get()));
        if (!closed) PyErr_Clear();
    }
    if (copy.file) {
        Ref closed = Ref::steal(PyObject_CallMethodNoArgs(copy.file.get(), common::names::close.get()));
        if (!closed) PyErr_Clear();
        copy.file = Ref();
    }
    Ref removed = Ref::steal(PyObject_CallMethodOneArg(copy.os.get(), names::remove.get(), copy.temporary.get()));
    if (!removed && copy.encoded_temporary && PyErr_ExceptionMatches(PyExc_MemoryError)) {
        PyErr_Clear();
        removed = Ref::steal(
            PyObject_CallMethodOneArg(copy.os.get(), names::remove.get(), copy.encoded_temporary.get()));
    }
    if (!removed) PyErr_Clear();
    PyErr_SetRaisedException(pending.release());
}

// The fallback after a step failed with the pending error: written in place
// when the error gives way, otherwise raised naming the file as given.
void fall_back(PyObject* file_path, PyObject* pieces)
{
    Ref cause;
    if (!take_giving_way(cause)) raise_naming(file_path);
    rewrite_in_place(file_path, pieces, std::move(cause));
}

}  // namespace

Ref read_lines(PyObject* file_path)
{
    return read_whole(file_path, names::str_r, names::readlines, common::names::str_lines);
}

Ref read_text(PyObject* file_path)
{
    return read_whole(file_path, names::str_r, names::read, common::names::str_due);
}

void replace_contents(PyObject* file_path, PyObject* pieces)
{
    // A file that writing in place could not open (or make) stays refused,
    // with the interpreter's own error; the copy needs only the directory.
    common::with_open(file_path, names::str_ab, [](Handle) {});

    Copy copy(file_path, pieces);
    if (!common::run_translating([&] { make_the_copy(copy); })) {
        fall_back(file_path, pieces);
        return;
    }
    if (!copy.temporary) {
        rewrite_in_place(file_path, pieces);
        return;
    }
    if (common::run_translating([&] {
            write_the_copy(copy);
            keep_the_metadata(copy);
            swap(copy);
        })) {
        return;
    }
    discard_the_copy(copy);
    fall_back(file_path, pieces);
}

}  // namespace installer
