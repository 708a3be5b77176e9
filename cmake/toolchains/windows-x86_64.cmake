# 64-bit Windows from Debian's mingw-w64 (g++-mingw-w64-x86-64-posix); scripts/cross windows
# builds with it into build/cross-windows and runs the tests under Wine (wine64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)  # GoogleTest's build asks for C too
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# No DLL beside the programs but the system's own: the C++ and threads run-times linked in. No
# time stamp in the executables, so that two builds of one commit give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
# Tests and test discovery run the executables under Wine, in a prefix of the build folder's
# own (scripts/cross windows makes it before the first test: Wine's first start says so on
# standard error), with UTF-8 as the host's encoding, by which Wine turns the names of files
# and arguments into UTF-16.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env LC_ALL=C.UTF-8 WINEPREFIX=${CMAKE_BINARY_DIR}/wine
    WINEDEBUG=-all /usr/bin/wine)
