# The data files of Velmora's pages, written into the run folder at build time by
# make_demo_data (MakeDemoData.cpp) with the matrix core's own file writer, and the NIST
# reference sets the NIST pages read, copied from data/nist/ into the run folder's nist/.
# Included by demo/CMakeLists.txt, which defines VELMORA_RUN_DIR and collects run_files.
add_executable(make_demo_data ${CMAKE_CURRENT_LIST_DIR}/MakeDemoData.cpp)
target_link_libraries(make_demo_data PRIVATE Tesmora::Pellaro tesmora_warnings)

set(generated_data)
foreach(file ${VELMORA_GENERATED_DATA_FILES})
  list(APPEND generated_data ${VELMORA_RUN_DIR}/${file})
endforeach()
add_custom_command(OUTPUT ${generated_data}
  COMMAND make_demo_data ${VELMORA_RUN_DIR}
  DEPENDS make_demo_data
  COMMENT "Velmora run folder: data files" VERBATIM)
list(APPEND run_files ${generated_data})

foreach(file ${VELMORA_NIST_FILES})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${VELMORA_RUN_DIR}/nist/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/data/nist/${file} ${VELMORA_RUN_DIR}/nist/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/nist/${file}
    COMMENT "Velmora run folder: nist/${name}" VERBATIM)
  list(APPEND run_files ${VELMORA_RUN_DIR}/nist/${name})
endforeach()
