# Read by cpack in a cross build (CPACK_PROJECT_CONFIG_FILE): dpkg-shlibdeps through the wrapper
# beside this file.
set(SHLIBDEPS_EXECUTABLE ${CMAKE_CURRENT_LIST_DIR}/dpkg-shlibdeps CACHE FILEPATH "" FORCE)
