# Runs PROGRAM and compares what it prints with the file EXPECTED, byte for byte.
#   cmake -DPROGRAM=<exe> -DEXPECTED=<file> -P run_and_compare.cmake
execute_process(COMMAND ${PROGRAM} OUTPUT_VARIABLE Printed ERROR_VARIABLE Errors RESULT_VARIABLE Status)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${Status}): ${Errors}")
endif()
file(READ ${EXPECTED} Expected)
if(NOT Printed STREQUAL Expected)
  message(FATAL_ERROR "${PROGRAM} printed\n${Printed}\nbut ${EXPECTED} holds\n${Expected}")
endif()
