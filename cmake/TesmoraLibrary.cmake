# What every shared library of the toolkit needs to be usable from another project:
#
# - its public headers reachable as <tesmora/X.h>: installed to <prefix>/include/tesmora/, and in
#   the build tree a folder include/tesmora/ of links to the sources' headers, so the tree's own
#   quoted includes and the installed form both resolve while the sources stay where they are;
# - C++20 required of every consumer (the headers use std::span, concepts and <bit>);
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
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")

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
