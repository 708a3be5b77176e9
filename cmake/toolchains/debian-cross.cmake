# What the Debian cross toolchains share; each ARCH.cmake names its triplet and qemu-user's
# machine, then includes this. The target's libraries are those of the cross sysroot
# /usr/<triplet> (the g++-<triplet> packages), the build's tools those of the host.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${LOADFLOW_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${LOADFLOW_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests and test discovery run the target's executables under qemu-user; -L is where its
# dynamic loader and shared libraries are found (the static programs need none).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${LOADFLOW_CROSS_QEMU} -L
    /usr/${LOADFLOW_CROSS_TRIPLET})

# loadflow-export loads Graphviz when it draws: its build needs Graphviz's headers, the same on
# every architecture, and the shared-object names of its libraries, the same for every
# architecture of one Debian release; both come from the build machine's libgraphviz-dev.
# nlohmann-json is headers alone.
execute_process(COMMAND pkg-config --variable=libdir libcgraph OUTPUT_VARIABLE graphviz_libdir
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
foreach(library cgraph gvc)
  if(graphviz_libdir AND EXISTS ${graphviz_libdir}/lib${library}.so)
    set(GRAPHVIZ_${library}_PATH ${graphviz_libdir}/lib${library}.so CACHE FILEPATH "")
  endif()
endforeach()
if(EXISTS /usr/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake)
  set(nlohmann_json_DIR /usr/share/cmake/nlohmann_json CACHE PATH "")
endif()
if(EXISTS /usr/share/eigen3/cmake/Eigen3Config.cmake)
  set(Eigen3_DIR /usr/share/eigen3/cmake CACHE PATH "")
endif()

# The Debian package is for the target: its architecture, and dpkg-shlibdeps reading the cross
# sysroot's libraries (whose shlibs name the target's packages).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${LOADFLOW_CROSS_DEBIAN_ARCH})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS /usr/${LOADFLOW_CROSS_TRIPLET}/lib)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-cross.cmake)
