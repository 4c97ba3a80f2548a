# Installs the build into a fresh prefix and starts the installed Velmora the way its desktop
# entry does: from the installed run folder, in a plain user's environment (only HOME, the system
# PATH and the offscreen platform), so nothing inherited can point the loader at the libraries.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install failed (${status}):\n${err}")
endif()
set(entry ${PREFIX}/share/applications/velmora.desktop)
foreach(file bin/velmora share/velmora/Velmora.cmake share/velmora/List_Functions.txt share/velmora/QC_XR.mtx
        share/velmora/ANOVA1_Data.mtx share/velmora/QC_CP.cpp share/velmora/nist/MGH09.dat
        share/icons/hicolor/scalable/apps/velmora.svg share/applications/velmora.desktop)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(READ ${entry} text)
foreach(line "Exec=${PREFIX}/bin/velmora" "Path=${PREFIX}/share/velmora" "Icon=velmora" "Type=Application")
  string(FIND "${text}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${entry} lacks ${line}:\n${text}")
  endif()
endforeach()
set(as_user env -i HOME=$ENV{HOME} PATH=/usr/local/bin:/usr/bin:/bin QT_QPA_PLATFORM=offscreen)
execute_process(COMMAND ${as_user} ${PREFIX}/bin/velmora --render ${PREFIX}/pictures
  WORKING_DIRECTORY ${PREFIX}/share/velmora RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "installed velmora failed (${status}):\n${out}\n${err}")
endif()
file(GLOB pictures ${PREFIX}/pictures/*.png)
list(LENGTH pictures count)
if(NOT count EQUAL 55)
  message(FATAL_ERROR "expected 55 pictures from the installed program, found ${count}:\n${out}\n${err}")
endif()
# Started elsewhere (a shell in another folder, a launcher without a working directory), the
# installed program finds its run folder beside its executable: every page opens without an error.
file(REMOVE_RECURSE ${PREFIX}/elsewhere ${PREFIX}/pictures-elsewhere)
file(MAKE_DIRECTORY ${PREFIX}/elsewhere)
execute_process(COMMAND ${as_user} ${PREFIX}/bin/velmora --render ${PREFIX}/pictures-elsewhere
  WORKING_DIRECTORY ${PREFIX}/elsewhere RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${err}" "velmora:" complaint)
if(NOT status EQUAL 0 OR complaint GREATER_EQUAL 0)
  message(FATAL_ERROR "installed velmora started outside its run folder failed (${status}):\n${out}\n${err}")
endif()
