# Runs "velmora --render OUT" in the program's run folder and checks that it succeeded and
# pictured every page: 32 entries, and the source tab of the 20 that have a source.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${VELMORA} --render ${OUT} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "velmora --render failed (${status}):\n${out}\n${err}")
endif()
file(GLOB pictures ${OUT}/*.png)
list(LENGTH pictures count)
if(NOT count EQUAL 53)
  message(FATAL_ERROR "expected 53 pictures, found ${count}:\n${out}\n${err}")
endif()
message(STATUS "${out}")
