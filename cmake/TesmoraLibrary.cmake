# What every shared library of the toolkit needs to be usable from another project:
#
# - its public headers reachable as <tesmora/X.h>: installed to <prefix>/include/tesmora/, and in
#   the build tree a folder include/tesmora/ of links to the sources' headers, so the tree's own
#   quoted includes and the installed form both resolve while the sources stay where they are;
# - C++20 required of every consumer (the headers use std::span, concepts and <bit>);
# - hidden visibility but for what the public headers export;
# - a run path to its own folder, so a program linked only to an upper library still finds the
#   lower ones without LD_LIBRARY_PATH;
# - a pkg-config file for builds that do not use CMake.
#
#   tesmora_library(<target> HEADERS <public headers...> [REQUIRES <pkg-config modules...>])

include(${CMAKE_CURRENT_LIST_DIR}/TesmoraHeaderLinks.cmake)
set(TESMORA_BUILD_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
set(TESMORA_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

function(tesmora_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;REQUIRES")
  tesmora_header_links(${TESMORA_BUILD_INCLUDE_DIR} ${arg_HEADERS})
  install(FILES ${arg_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tesmora)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${TESMORA_BUILD_INCLUDE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  # Hidden by default: the public headers mark what is exported (TesmoraExport.h), so the
  # detail code stays out of the library's interface.
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN" CXX_VISIBILITY_PRESET hidden)

  string(TOLOWER ${target} lower)
  list(JOIN arg_REQUIRES " " requires)
  set(pc ${PROJECT_BINARY_DIR}/pkgconfig/tesmora-${lower}.pc)
  # The prefix is found from the file's own place, so an installed tree can be moved.
  file(RELATIVE_PATH up /root/${TESMORA_PKGCONFIG_DIR} /root)
  file(GENERATE OUTPUT ${pc} CONTENT "prefix=\${pcfiledir}/${up}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}

Name: tesmora-${lower}
Description: Tesmora Statistics: the ${target} library
Version: ${PROJECT_VERSION}
Requires: ${requires}
Cflags: -std=c++20 -I\${includedir}
Libs: -L\${libdir} -l${target}
")
  install(FILES ${pc} DESTINATION ${TESMORA_PKGCONFIG_DIR})
endfunction()

# The public headers of a folder: its *.h, without the detail/ folder, which is never installed.
function(tesmora_public_headers out)
  set(headers)
  foreach(folder ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${folder}/*.h)
    list(APPEND headers ${found})
  endforeach()
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# A test of a library's internals links the libraries' object files instead of the shared
# libraries, whose detail symbols are hidden. --as-needed drops the shared libraries the objects
# make unneeded, so no library is loaded twice (with two copies of its state).
#
#   tesmora_test_with_objects(<test target> <libraries, lowest last...>)
function(tesmora_test_with_objects test)
  foreach(lib ${ARGN})
    target_sources(${test} PRIVATE $<TARGET_OBJECTS:${lib}>)
    target_link_libraries(${test} PRIVATE ${lib})
  endforeach()
  target_link_libraries(${test} PRIVATE PkgConfig::OPENBLAS ${LAPACKE_LIBRARY})
  target_link_options(${test} PRIVATE -Wl,--as-needed)
endfunction()
