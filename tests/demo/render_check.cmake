# Runs "velmora --render OUT" in the program's run folder and checks that it succeeded and
# pictured every page: 33 entries, and the source tab of the 21 that have a source.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${VELMORA} --render ${OUT} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "velmora --render failed (${status}):\n${out}\n${err}")
endif()
file(GLOB pictures ${OUT}/*.png)
list(LENGTH pictures count)
if(NOT count EQUAL 55)
  message(FATAL_ERROR "expected 55 pictures, found ${count}:\n${out}\n${err}")
endif()
message(STATUS "${out}")
