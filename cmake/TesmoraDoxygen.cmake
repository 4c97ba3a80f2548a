# Runs doxygen on the configured Doxyfile (cmake -DDOXYGEN=... -DDOXYFILE=... -P this file) and
# fails on every warning but one kind: a member of a class or struct without documentation. The
# namespace's routines, types and constants, the classes themselves and every comment's markup
# are held to it; the classes' members are still being documented.
execute_process(COMMAND ${DOXYGEN} ${DOXYFILE} ERROR_VARIABLE log RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "doxygen failed (${rc}):\n${log}")
endif()
string(REPLACE "\n" ";" lines "${log}")
set(errors)
foreach(line IN LISTS lines)
  if(line STREQUAL "" OR line MATCHES "^warning: ignoring unsupported tag")
    continue()
  endif()
  if(line MATCHES "warning: Member .* of (class|struct) .* is not documented\\.$")
    continue()
  endif()
  string(APPEND errors "${line}\n")
endforeach()
if(errors)
  message(FATAL_ERROR "the API reference has warnings:\n${errors}")
endif()
