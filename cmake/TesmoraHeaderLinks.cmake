# <dir>/tesmora/X.h as a link to each given header, so <tesmora/X.h> resolves in a build tree
# exactly as in an installed prefix while the sources stay in their folders.
#
#   tesmora_header_links(<dir> <headers...>)
function(tesmora_header_links dir)
  file(MAKE_DIRECTORY ${dir}/tesmora)
  foreach(header ${ARGN})
    get_filename_component(name ${header} NAME)
    set(link ${dir}/tesmora/${name})
    if(NOT IS_SYMLINK ${link})
      file(CREATE_LINK ${header} ${link} SYMBOLIC)
    endif()
  endforeach()
endfunction()
