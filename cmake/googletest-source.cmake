# A cross build finds no GoogleTest library for its target: Debian's googletest package carries
# the source (/usr/src/googletest), built here by the target's compiler for the tests alone.
set(LOADFLOW_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's source, built when no GoogleTest library is found")
if(EXISTS ${LOADFLOW_GOOGLETEST_SOURCE}/CMakeLists.txt)
  set(BUILD_GMOCK OFF)
  set(INSTALL_GTEST OFF)
  add_subdirectory(${LOADFLOW_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL
                   SYSTEM)
  # Not this project's code: its warnings are not ours to fix.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
  set(GTest_FOUND TRUE)
endif()
