# Lays out the Windows package: the programs and the generated data side by
# side, as a player unpacks them, then the zip of that folder.
#   cmake -DPACKAGE_DIR=... -DDATA_DIR=... -DPROGRAMS="a.exe;b.exe" -P lay_out_package.cmake
file(REMOVE_RECURSE ${PACKAGE_DIR})
file(MAKE_DIRECTORY ${PACKAGE_DIR})
foreach(program IN LISTS PROGRAMS)
  file(COPY ${program} DESTINATION ${PACKAGE_DIR})
endforeach()
foreach(folder PIC MASK SE)
  if(EXISTS ${DATA_DIR}/${folder})
    file(COPY ${DATA_DIR}/${folder} DESTINATION ${PACKAGE_DIR})
  endif()
endforeach()
file(GLOB maps ${DATA_DIR}/*.mpd)
foreach(map IN LISTS maps)
  file(COPY ${map} DESTINATION ${PACKAGE_DIR})
endforeach()
get_filename_component(parent ${PACKAGE_DIR} DIRECTORY)
get_filename_component(name ${PACKAGE_DIR} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${parent}/${name}.zip --format=zip ${name}
                WORKING_DIRECTORY ${parent} RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "could not write ${parent}/${name}.zip")
endif()
