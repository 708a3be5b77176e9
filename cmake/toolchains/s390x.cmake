# Debian's s390x cross compiler (g++-s390x-linux-gnu); scripts/cross s390x builds with it.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(LOADFLOW_CROSS_TRIPLET s390x-linux-gnu)
set(LOADFLOW_CROSS_QEMU s390x)
set(LOADFLOW_CROSS_DEBIAN_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
