# Cross-builds the modules for Windows x64 CPython 3.12 with Debian's
# MinGW-w64 (g++-mingw-w64-x86-64-posix). The CPython headers, the Windows
# pyconfig.h and the import library come from TARVEL_WINDOWS_SDK, which
# tools/windows/prepare_sdk lays out (include/, lib/libpython312.dll.a).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Without MS_WIN64 the Windows pyconfig.h lays out a 32-bit interpreter.
set(CMAKE_CXX_FLAGS_INIT "-DMS_WIN64")
# The C++ runtime and libgcc go into each module, so that it needs no DLL
# but the interpreter's, the system's and the C runtime.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The compiler checks compile without the interpreter, and do not see it.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVEL_WINDOWS_SDK)
if(NOT TARVEL_WINDOWS_SDK)
  message(FATAL_ERROR "set TARVEL_WINDOWS_SDK to the folder tools/windows/prepare_sdk made")
endif()
# FindPython takes these artifacts instead of asking an interpreter, which
# here would be the build machine's own.
set(Python_INCLUDE_DIR "${TARVEL_WINDOWS_SDK}/include" CACHE PATH "")
set(Python_LIBRARY "${TARVEL_WINDOWS_SDK}/lib/libpython312.dll.a" CACHE FILEPATH "")
set(Python_SOABI "cp312-win_amd64" CACHE STRING "")
