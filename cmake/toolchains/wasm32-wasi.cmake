# The program for WebAssembly with the system interface (WASI), from Debian's clang 19,
# wasi-libc, libc++-19-dev-wasm32, libclang-rt-19-dev-wasm32 and lld-19:
#   cmake -B build/wasm -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/wasm32-wasi.cmake
# scripts/web does this and builds the page around it.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_EXECUTABLE_SUFFIX_CXX .wasm)

# Debian's libc++ for WebAssembly is built without exceptions. WASI has no signals; the
# emulation gives signal() and SIG_IGN, which is all the program asks for.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -D_WASI_EMULATED_SIGNAL")
# The C and C++ libraries come with their debug information, which would be half the module;
# the names of the functions stay, for the trace of a fault.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-lwasi-emulated-signal -Wl,--strip-debug")

# Nothing of the build machine: no host library or package is found for this target.
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
