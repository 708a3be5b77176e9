# Debian's riscv64 cross compiler (g++-riscv64-linux-gnu); scripts/cross riscv64 builds with it.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(LOADFLOW_CROSS_TRIPLET riscv64-linux-gnu)
set(LOADFLOW_CROSS_QEMU riscv64)
set(LOADFLOW_CROSS_DEBIAN_ARCH riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
