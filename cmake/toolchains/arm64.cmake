# Debian's arm64 cross compiler (g++-aarch64-linux-gnu); scripts/cross arm64 builds with it.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LOADFLOW_CROSS_TRIPLET aarch64-linux-gnu)
set(LOADFLOW_CROSS_QEMU aarch64)
set(LOADFLOW_CROSS_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
