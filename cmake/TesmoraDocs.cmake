# The API reference (Doxygen, from the public headers' /// comments, the library pages in
# docs/api/ and the README as its tutorial). Warnings are errors: a public routine without
# documentation fails the build. Installed to <prefix>/share/doc/tesmora/.
find_program(DOXYGEN_EXECUTABLE doxygen)
set(docs_default OFF)
if(DOXYGEN_EXECUTABLE)
  set(docs_default ON)
endif()
option(TESMORA_BUILD_DOCS "Build the API reference with Doxygen" ${docs_default})
if(NOT TESMORA_BUILD_DOCS)
  return()
endif()
if(NOT DOXYGEN_EXECUTABLE)
  message(FATAL_ERROR "TESMORA_BUILD_DOCS needs doxygen (Debian package doxygen)")
endif()

set(TESMORA_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs)
# Warnings are sorted by TesmoraDoxygen.cmake, which fails the build on them.
set(TESMORA_DOCS_WARN_AS_ERROR NO)
set(doc_inputs)
foreach(folder framework matrix probabilities optimization statistics components chartkit charts editors)
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(APPEND doc_inputs ${headers})
endforeach()
file(GLOB pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/api/*.dox)
list(APPEND doc_inputs ${pages} ${PROJECT_SOURCE_DIR}/README.md)
list(JOIN doc_inputs " " TESMORA_DOCS_INPUT)
configure_file(${PROJECT_SOURCE_DIR}/docs/api/Doxyfile.in ${TESMORA_DOCS_OUTPUT}/Doxyfile @ONLY)

add_custom_command(OUTPUT ${TESMORA_DOCS_OUTPUT}/html/index.html
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TESMORA_DOCS_OUTPUT}/html
  COMMAND ${CMAKE_COMMAND} -DDOXYGEN=${DOXYGEN_EXECUTABLE} -DDOXYFILE=${TESMORA_DOCS_OUTPUT}/Doxyfile
          -P ${PROJECT_SOURCE_DIR}/cmake/TesmoraDoxygen.cmake
  DEPENDS ${doc_inputs} ${PROJECT_SOURCE_DIR}/docs/api/Doxyfile.in ${PROJECT_SOURCE_DIR}/cmake/TesmoraDoxygen.cmake
  COMMENT "API reference (doxygen)" VERBATIM)
add_custom_target(docs ALL DEPENDS ${TESMORA_DOCS_OUTPUT}/html/index.html)
install(DIRECTORY ${TESMORA_DOCS_OUTPUT}/html/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tesmora)
