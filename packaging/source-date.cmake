# Sets LOADFLOW_DATE_EPOCH: SOURCE_DATE_EPOCH from the environment, else the time of the last
# commit, else LOADFLOW_RELEASE_EPOCH. A new commit configures the build again.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(LOADFLOW_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  return()
endif()
set(LOADFLOW_DATE_EPOCH ${LOADFLOW_RELEASE_EPOCH})
find_package(Git QUIET)
if(NOT GIT_EXECUTABLE)
  return()
endif()
execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
  OUTPUT_VARIABLE commit_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
  RESULT_VARIABLE status)
if(status EQUAL 0 AND commit_epoch MATCHES "^[0-9]+$")
  set(LOADFLOW_DATE_EPOCH ${commit_epoch})
  # HEAD's log grows at every commit and checkout of this tree.
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --absolute-git-dir
    OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(git_dir AND EXISTS ${git_dir}/logs/HEAD)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
      ${git_dir}/logs/HEAD)
  endif()
endif()
