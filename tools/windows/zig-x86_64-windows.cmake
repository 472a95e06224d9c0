# Cross-builds the modules for Windows x64 CPython 3.12 with zig's clang for
# x86_64-windows-gnu (tools/windows/zig): the Universal C runtime, as the
# interpreter itself uses, and libc++/libunwind linked into each module. The
# CPython headers, the Windows pyconfig.h and the import library come from
# TARVEL_WINDOWS_SDK, which tools/windows/prepare_sdk lays out (include/,
# lib/libpython312.dll.a).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(CMAKE_C_COMPILER "${CMAKE_CURRENT_LIST_DIR}/zig-cc")
set(CMAKE_CXX_COMPILER "${CMAKE_CURRENT_LIST_DIR}/zig-c++")
set(CMAKE_RC_COMPILER "${CMAKE_CURRENT_LIST_DIR}/zig-rc")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Without MS_WIN64 the Windows pyconfig.h lays out a 32-bit interpreter.
# -g: the linker writes CodeView debug information into a PDB beside each
# module, which keeps only the PDB's file name; the module itself carries no
# debug sections.
set(CMAKE_C_FLAGS_INIT "-DMS_WIN64 -g")
set(CMAKE_CXX_FLAGS_INIT "-DMS_WIN64 -g")

# The compiler checks compile without the interpreter, and do not see it.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVEL_WINDOWS_SDK)
if(NOT TARVEL_WINDOWS_SDK)
  message(FATAL_ERROR "set TARVEL_WINDOWS_SDK to the folder tools/windows/prepare_sdk made")
endif()
# FindPython takes these artifacts instead of asking an interpreter, which
# here would be the build machine's own.
set(Python_INCLUDE_DIR "${TARVEL_WINDOWS_SDK}/include" CACHE PATH "")
set(Python_LIBRARY "${TARVEL_WINDOWS_SDK}/lib/libpython312.dll.a" CACHE FILEPATH "")
# The file name suffix that CPython 3.12 for Windows x64 looks for first.
set(TARVEL_MODULE_SUFFIX ".cp312-win_amd64.pyd")
