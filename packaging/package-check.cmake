# What a complete package needs beyond the programs, by the Debian package that brings it. The
# programs build without these; the package is refused (packaging/cpack-project.cmake.in).
set(LOADFLOW_PACKAGE_MISSING "")
if(NOT SCDOC_EXECUTABLE)
  list(APPEND LOADFLOW_PACKAGE_MISSING scdoc)
endif()
if(NOT PKG_CONFIG_EXECUTABLE)
  list(APPEND LOADFLOW_PACKAGE_MISSING pkg-config)
endif()
if(NOT TARGET PkgConfig::GRAPHVIZ)
  list(APPEND LOADFLOW_PACKAGE_MISSING libgraphviz-dev)
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  list(APPEND LOADFLOW_PACKAGE_MISSING nlohmann-json3-dev)
endif()
list(JOIN LOADFLOW_PACKAGE_MISSING " " LOADFLOW_PACKAGE_MISSING)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack-project.cmake.in
  ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
