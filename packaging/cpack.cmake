# Included at the end of the root CMakeLists.txt, when every program and its recommendations are
# known.
# The Debian package: `cpack -G DEB` in build/release (or `cmake --build --preset release
# --target package`). Its dependencies come from dpkg-shlibdeps on what the executables link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME loadflow)
set(CPACK_PACKAGE_VENDOR "The loadflow developers")
set(CPACK_PACKAGE_CONTACT "${LOADFLOW_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "power flow of small electrical networks by the Gauss method")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "loadflow computes the steady-state power flow of an electrical network of\n"
  "up to 15 buses and 15 lines by the Gauss iterative method, from a plain text\n"
  "data file, and reports the bus admittance matrix, the bus voltages, the power\n"
  "in every line and the losses.\n"
  "loadflow-import turns a published case file into its data file.")
if(TARGET loadflow-export)
  string(APPEND CPACK_PACKAGE_DESCRIPTION
    "\nloadflow-export turns its report into JSON, CSV tables or a diagram.")
  # loadflow-export loads Graphviz when it draws, where dpkg-shlibdeps does not look; only the
  # picture needs it.
  get_property(CPACK_DEBIAN_PACKAGE_RECOMMENDS GLOBAL PROPERTY LOADFLOW_EXPORT_RECOMMENDS)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
# A package holds every program and page, or is not made: cpack reads this first and stops with
# what the build lacks, and sets SOURCE_DATE_EPOCH for the archive's time stamps.
include(${CMAKE_CURRENT_LIST_DIR}/package-check.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
