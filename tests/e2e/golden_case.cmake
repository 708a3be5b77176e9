# One golden case run by CMake itself, for the Windows build: ctest starts this script, which
# starts the program under the emulator in a fresh scratch folder, as a console would (the
# answers as typed there too, an older results file), and compares byte for byte, the "At line
# N of file" of both streams masked as e2e_tests masks it.
#   cmake -DPROGRAM=... -DEMULATOR=... -DCASE=tests/cases/NAME -DSCRATCH=... [-DCRLF=ON]
#     [-DOLDER=ON] -P golden_case.cmake
# With CRLF, every line feed of the answers comes as CR LF, as Enter gives it at a Windows
# console, and the run must be the same. With OLDER, the folder holds an older results file
# four times as long, which the run must cut to its report.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/run)
if(EXISTS ${CASE}/ddidaMOX.dat)
  file(COPY_FILE ${CASE}/ddidaMOX.dat ${SCRATCH}/run/ddidaMOX.dat)
endif()
if(OLDER)
  file(READ ${CASE}/expected.res older)
  string(REPEAT "${older}" 4 older)
  file(WRITE ${SCRATCH}/run/dbarnode.res "older ${older}")
endif()
set(input ${SCRATCH}/stdin)
if(EXISTS ${CASE}/stdin)
  file(READ ${CASE}/stdin answers)
  if(CRLF)
    string(REPLACE "\n" "\r\n" answers "${answers}")
  endif()
  file(WRITE ${input} "${answers}")
else()
  file(WRITE ${input} "")
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM}
  WORKING_DIRECTORY ${SCRATCH}/run
  INPUT_FILE ${input} OUTPUT_FILE ${SCRATCH}/stdout ERROR_FILE ${SCRATCH}/stderr
  RESULT_VARIABLE status)

set(failures "")
file(READ ${CASE}/expected.status expected_status)
string(STRIP "${expected_status}" expected_status)
if(NOT status STREQUAL expected_status)
  string(APPEND failures "exit status ${status}, expected ${expected_status}\n")
endif()
# Compared as hexadecimal text: every byte counts, carriage returns included.
function(masked_hex path out)
  file(READ ${path} hex HEX)
  # "At line " and " of file" around the digits, in hexadecimal: the digits become "#" (23).
  string(REGEX REPLACE "(4174206c696e6520)(3[0-9])+(206f662066696c65)" "\\123\\3" hex "${hex}")
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()
foreach(stream stdout stderr)
  masked_hex(${SCRATCH}/${stream} got)
  masked_hex(${CASE}/expected.${stream} want)
  if(NOT got STREQUAL want)
    file(READ ${SCRATCH}/${stream} text)
    string(APPEND failures "${stream} differs; it holds:\n${text}\n")
  endif()
endforeach()
if(EXISTS ${CASE}/expected.res)
  if(NOT EXISTS ${SCRATCH}/run/dbarnode.res)
    string(APPEND failures "no results file\n")
  else()
    file(READ ${SCRATCH}/run/dbarnode.res got HEX)
    file(READ ${CASE}/expected.res want HEX)
    if(NOT got STREQUAL want)
      string(APPEND failures "dbarnode.res differs\n")
    endif()
  endif()
endif()
if(failures)
  message(FATAL_ERROR "${CASE}:\n${failures}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
