# Lays out the Windows package: the programs, the generated data, the maps of
# the map sources and the players' guide side by side, as a player unpacks
# them, then the zip of that folder.
#   cmake -DPACKAGE_DIR=... -DPACKAGE_ZIP=... -DDATA_DIR=... -DMAP_SOURCES=...
#         -DGUIDE_DIR=... -DPROGRAMS="a.exe;b.exe" -P lay_out_package.cmake
file(REMOVE_RECURSE ${PACKAGE_DIR})
file(MAKE_DIRECTORY ${PACKAGE_DIR})
foreach(program IN LISTS PROGRAMS)
  file(COPY ${program} DESTINATION ${PACKAGE_DIR})
endforeach()
foreach(folder PIC MASK SE)
  file(COPY ${DATA_DIR}/${folder} DESTINATION ${PACKAGE_DIR})
endforeach()
# Only the maps whose sources exist: a map of a source removed since the data
# was made stays out.
file(GLOB sources ${MAP_SOURCES}/*.json)
foreach(source IN LISTS sources)
  get_filename_component(name ${source} NAME_WE)
  file(COPY ${DATA_DIR}/${name}.mpd DESTINATION ${PACKAGE_DIR})
endforeach()
file(COPY ${GUIDE_DIR}/ DESTINATION ${PACKAGE_DIR}/guide)

get_filename_component(parent ${PACKAGE_DIR} DIRECTORY)
get_filename_component(name ${PACKAGE_DIR} NAME)
file(GLOB old_zips ${parent}/*.zip)
if(old_zips)
  file(REMOVE ${old_zips})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${PACKAGE_ZIP} --format=zip ${name}
                WORKING_DIRECTORY ${parent} RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "could not write ${PACKAGE_ZIP}")
endif()
