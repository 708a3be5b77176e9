# The rooms' machinery, included by src/CMakeLists.txt: the rooms, their include check, the
# platforms' bodies and the companions' executables.
#
# Each room is a static library whose headers are reached as "room/x.h". Before a room (or a
# program, whose main.cpp stands in its room's folder) compiles, its includes are resolved against
# include roots that hold nothing but a link to one room's folder (build/rooms/<room>/<room>), the
# room's own and those of the rooms it links: an include that runs upward or sideways does not
# build. (A relative include that climbs out of its folder,
# "../room/x.h", is found beside the including file before any root: scripts/check refuses those.)
# The compiler itself reads the headers from src/, so that its messages name the files there and
# not the links.
function(lf_add_room target room)
  add_library(${target} STATIC ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/rooms/${room})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${room} SYMBOLIC)
  set_target_properties(${target} PROPERTIES LF_ROOM_ROOT ${root})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  # The room's links are stated after this call: the check is set up at the end of the folder.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL lf_check_room_includes ${target})")
endfunction()

# The rooms a room or a program may include from: the room itself, the rooms it links, and the
# rooms that their public links bring (a private link of a static library shows as
# $<LINK_ONLY:...>).
function(lf_visible_rooms target out)
  set(visible "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue lib)
    if(NOT TARGET ${lib} OR lib IN_LIST visible)
      continue()
    endif()
    get_target_property(lib_root ${lib} LF_ROOM_ROOT)
    if(NOT lib_root AND NOT lib STREQUAL target)
      continue()
    endif()
    list(APPEND visible ${lib})
    if(lib STREQUAL target)
      get_target_property(links ${lib} LINK_LIBRARIES)
    else()
      get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
      if(link AND NOT link MATCHES "^\\$<LINK_ONLY:")
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${visible} PARENT_SCOPE)
endfunction()

# Preprocesses the sources of a room or a program against the include roots of the rooms it may
# see; a header found nowhere among them stops the build before the target compiles.
function(lf_check_room_includes target)
  lf_visible_rooms(${target} rooms)
  set(flags "")
  foreach(lib IN LISTS rooms)
    get_target_property(lib_root ${lib} LF_ROOM_ROOT)
    if(lib_root)
      list(APPEND flags "-I${lib_root}")
    endif()
  endforeach()
  # Header-only libraries outside the rooms (Eigen) by their own include folders.
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(link IN LISTS links)
    if(TARGET ${link})
      get_target_property(link_root ${link} LF_ROOM_ROOT)
      get_target_property(link_includes ${link} INTERFACE_INCLUDE_DIRECTORIES)
      if(NOT link_root AND link_includes)
        foreach(dir IN LISTS link_includes)
          # The compiler's own folders (nlohmann-json's /usr/include) come last already; named
          # again, they would come before the C++ library's, whose #include_next then fails.
          if(NOT dir IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
            list(APPEND flags "-isystem${dir}")
          endif()
        endforeach()
      endif()
    endif()
  endforeach()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(check_dir ${binary_dir}/${target}_includes)
  file(MAKE_DIRECTORY ${check_dir})
  # The target's definitions, for the headers' own tests of the build (-ffp-contract=off).
  get_directory_property(defines DIRECTORY ${source_dir} COMPILE_DEFINITIONS)
  get_target_property(own ${target} COMPILE_DEFINITIONS)
  if(own)
    list(APPEND defines ${own})
  endif()
  list(TRANSFORM defines PREPEND -D)
  set(all "")
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
    cmake_path(GET path FILENAME name)
    set(stamp ${check_dir}/${name}.checked)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -MM -MT ${stamp} -MF ${stamp}.d ${defines} ${flags}
        ${path}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${path}
      DEPFILE ${stamp}.d
      COMMENT "Checking the includes of ${source} (${target})"
      VERBATIM)
    list(APPEND all ${stamp})
  endforeach()
  add_custom_target(${target}_includes DEPENDS ${all})
  add_dependencies(${target} ${target}_includes)
endfunction()

# A platform's body of a header is a file by suffix beside it: name_posix.cpp, name_wasi.cpp
# (WebAssembly's system interface), name_windows.cpp. A room names its bodies by the stem, and
# the build takes the platform's own file, or the POSIX one where the platform has none.
function(lf_platform_sources out)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL wasm32)
    set(platform wasi)
  elseif(WIN32)
    set(platform windows)
  else()
    set(platform posix)
  endif()
  set(chosen "")
  foreach(stem IN LISTS ARGN)
    # A stem with a body for one platform alone (the page's sweep log) adds nothing elsewhere.
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${stem}_${platform}.cpp)
      list(APPEND chosen ${stem}_${platform}.cpp)
    elseif(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${stem}_posix.cpp)
      list(APPEND chosen ${stem}_posix.cpp)
    endif()
  endforeach()
  set(${out} ${chosen} PARENT_SCOPE)
endfunction()

# A companion tool: the executable NAME of ROOM's library, at the top of the build folder and
# installed beside the program, linked with LINKS and, in a static build, with STATIC_OPTIONS.
# In the page a companion is fetched before it runs: there it goes without its function names (a
# sixth smaller; the program keeps them, for the trace of a fault), and its room's own code is
# built for size (a fifth smaller: a run of it takes milliseconds, its fetch more); the program's
# rooms that it shares keep their optimisation.
function(lf_add_tool name room)
  cmake_parse_arguments(PARSE_ARGV 2 tool "" "" "LINKS;STATIC_OPTIONS")
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${room} ${tool_LINKS})
  if(LOADFLOW_STATIC)
    target_link_options(${name} PRIVATE ${tool_STATIC_OPTIONS})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL wasm32)
    target_link_options(${name} PRIVATE -Wl,--strip-all)
    target_compile_options(${room} PRIVATE -Oz)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
