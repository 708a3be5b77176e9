# Turns one scdoc page into roff and a gzipped copy of it:
#   cmake -DSCDOC=... -DGZIP=... -DVERSION=... -DDATE_EPOCH=... -DSOURCE=x.scd -DOUTPUT=x.1 -P scdoc.cmake
# scdoc 1.11 writes paragraph macros where roff has no paragraph (right after a heading, before
# another paragraph or heading); mandoc lints them, so they are dropped here. A paragraph break
# just before the end of an indented block is moved after it, where it makes the same space.
cmake_minimum_required(VERSION 3.25)
file(READ ${SOURCE} text)
string(CONFIGURE "${text}" text @ONLY)
set(configured ${OUTPUT}.scd)
file(WRITE ${configured} "${text}")
# The page's date is the source's (the last commit's), not the build's, so that two builds give
# the same bytes.
set(ENV{SOURCE_DATE_EPOCH} ${DATE_EPOCH})
execute_process(COMMAND ${SCDOC} INPUT_FILE ${configured} OUTPUT_VARIABLE roff
  ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scdoc failed on ${SOURCE}: ${errors}")
endif()

set(roff "\n${roff}")
set(before "")
while(NOT before STREQUAL roff)
  set(before "${roff}")
  string(REPLACE "\n.P\n.RE\n" "\n.RE\n.P\n" roff "${roff}")
  string(REGEX REPLACE "\n(\\.(TH|SH|SS|P)[^\n]*)\n\\.P\n" "\n\\1\n" roff "${roff}")
  string(REGEX REPLACE "\n\\.P\n(\\.(SH|SS|P)[ \n])" "\n\\1" roff "${roff}")
  string(REGEX REPLACE "\n\\.P\n$" "\n" roff "${roff}")
endwhile()
# On a terminal scdoc starts a numbered item's text one column right of the lines it wraps to
# (the label "1." and three spaces in an indent of four): two spaces line them up.
string(REGEX REPLACE "\\\\h'-04'([0-9])\\.\\\\h'\\+03'" "\\\\h'-04'\\1.\\\\h'+02'" roff
  "${roff}")
# The man macros turn hyphenation back on at .TH; file names and commands must not break.
string(REGEX REPLACE "\n(\\.TH [^\n]*)\n" "\n\\1\n.nh\n" roff "${roff}")
string(SUBSTRING "${roff}" 1 -1 roff)
file(WRITE ${OUTPUT} "${roff}")
file(REMOVE ${configured})

# -n: no name or time stamp in the gzip header.
execute_process(COMMAND ${GZIP} -9n -c INPUT_FILE ${OUTPUT} OUTPUT_FILE ${OUTPUT}.gz
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${OUTPUT}")
endif()
