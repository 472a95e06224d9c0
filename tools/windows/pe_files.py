"""What the Windows build checks in a module (a PE file): the DLLs it
imports, the debug sections it carries, its VERSIONINFO strings, and the
PDB it names with the identity a debugger matches it by."""
import struct
from pathlib import Path

import pefile

# The interpreter's DLL, KERNEL32 and the Universal C runtime, which CPython
# 3.12 for Windows x64 itself imports. msvcrt.dll, the older runtime, would
# be a second C runtime beside the interpreter's.
ALLOWED_DLLS = ("python312.dll", "kernel32.dll")
ALLOWED_DLL_PREFIXES = ("api-ms-win-crt-",)


def image(path_or_data):
    if isinstance(path_or_data, bytes):
        return pefile.PE(data=path_or_data)
    return pefile.PE(str(path_or_data))


def imported_dlls(pe):
    return sorted((entry.dll.decode("ascii") for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])),
                  key=str.lower)


def foreign_dlls(pe):
    return [dll for dll in imported_dlls(pe)
            if dll.lower() not in ALLOWED_DLLS and not dll.lower().startswith(ALLOWED_DLL_PREFIXES)]


def debug_sections(pe):
    return [section.Name.rstrip(b"\0").decode("ascii") for section in pe.sections
            if section.Name.startswith((b".debug", b"/"))]


def version_strings(pe):
    """The StringFileInfo of the VERSIONINFO resource, as a dict."""
    strings = {}
    for info in getattr(pe, "FileInfo", None) or []:
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({key.decode(): value.decode() for key, value in table.entries.items()})
    return strings


def fixed_file_version(pe):
    fixed = pe.VS_FIXEDFILEINFO[0]
    return (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
            fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF)


def pdb_reference(pe):
    """(file name, GUID bytes, age) of the CodeView record, or None."""
    for entry in getattr(pe, "DIRECTORY_ENTRY_DEBUG", []):
        if entry.struct.Type != pefile.DEBUG_TYPE["IMAGE_DEBUG_TYPE_CODEVIEW"]:
            continue
        # RSDS, the GUID, the age, then the PDB's name.
        raw = pe.__data__[entry.struct.PointerToRawData:entry.struct.PointerToRawData + entry.struct.SizeOfData]
        if raw[:4] == b"RSDS":
            age, = struct.unpack_from("<I", raw, 20)
            return raw[24:].split(b"\0")[0].decode(), bytes(raw[4:20]), age
    return None


MSF_MAGIC = b"Microsoft C/C++ MSF 7.00\r\n\x1aDS\0\0\0"


def pdb_identity(path):
    """(GUID bytes, age) from a PDB's info stream (stream 1 of the MSF
    container): version, signature, age, GUID."""
    data = Path(path).read_bytes()
    if not data.startswith(MSF_MAGIC):
        raise ValueError(f"{path} is not a PDB")
    block_size, _, _, directory_size, _, map_address = struct.unpack_from("<6I", data, len(MSF_MAGIC))

    def block(number):
        return data[number * block_size:(number + 1) * block_size]

    directory_blocks = -(-directory_size // block_size)
    map_block = block(map_address)
    directory = b"".join(block(n) for n in struct.unpack_from(f"<{directory_blocks}I", map_block))
    stream_count, = struct.unpack_from("<I", directory)
    sizes = struct.unpack_from(f"<{stream_count}I", directory, 4)
    offset = 4 + 4 * stream_count
    blocks_of = []
    for size in sizes:
        count = 0 if size == 0xFFFFFFFF else -(-size // block_size)
        blocks_of.append(struct.unpack_from(f"<{count}I", directory, offset))
        offset += 4 * count
    info = b"".join(block(n) for n in blocks_of[1])[:sizes[1]]
    _version, _signature, age = struct.unpack_from("<3I", info)
    return info[12:28], age
