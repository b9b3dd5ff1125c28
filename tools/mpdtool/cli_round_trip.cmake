# Runs the map tool as a map maker would on one map file: check it, convert
# it to text and back, and compare the result with the original byte for byte.
#   cmake -DMPDTOOL=... -DMAP=... -DWORK=... -P cli_round_trip.cmake
get_filename_component(name ${MAP} NAME_WE)
set(text ${WORK}/${name}.json)
set(back ${WORK}/${name}.mpd)
file(MAKE_DIRECTORY ${WORK})
foreach(step "check;${MAP};--pictures;20" "to-text;${MAP};${text}" "to-mpd;${text};${back}" "print;${back}")
  execute_process(COMMAND ${MPDTOOL} ${step} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mpdtool ${step} failed (${rc}): ${err}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${MAP} ${back} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "${MAP} changed on its way through the text form")
endif()
