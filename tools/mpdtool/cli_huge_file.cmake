# A map file far larger than any map, sparse on the disk: the map tool says
# it cannot read it and ends with its usual status instead of running out of
# memory.
#   cmake -DMPDTOOL=... -DWORK=... -P cli_huge_file.cmake
file(MAKE_DIRECTORY ${WORK})
set(huge ${WORK}/terabyte.mpd)
file(WRITE ${huge} "")
execute_process(COMMAND truncate -s 1T ${huge} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "could not make the sparse file ${huge}")
endif()
execute_process(COMMAND ${MPDTOOL} check ${huge} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE ${huge})
if(NOT rc EQUAL 1 OR NOT err MATCHES "cannot read .*terabyte.mpd")
  message(FATAL_ERROR "mpdtool check of a 1 TB file ended with ${rc}: ${err}")
endif()
