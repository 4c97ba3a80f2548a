# Installing Velmora: the program, its run folder, a desktop entry and an icon.
#
# The program reads its data files, the function list and the example sources from its current
# directory, so the run folder goes to <datadir>/velmora and the desktop entry starts the program
# there (its Path key). The program finds the installed libraries through its run path.
include(GNUInstallDirs)

set_target_properties(velmora PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(velmora_share ${CMAKE_INSTALL_DATADIR}/velmora)
set(velmora_run_files ${VELMORA_RUN_DIR}/Velmora.cmake ${VELMORA_RUN_DIR}/List_Functions.txt)
foreach(file ${VELMORA_DATA_FILES} ${VELMORA_GENERATED_DATA_FILES} ${VELMORA_EXAMPLE_SOURCES})
  list(APPEND velmora_run_files ${VELMORA_RUN_DIR}/${file})
endforeach()
install(FILES ${velmora_run_files} DESTINATION ${velmora_share})
set(velmora_nist_files)
foreach(file ${VELMORA_NIST_FILES})
  get_filename_component(name ${file} NAME)
  list(APPEND velmora_nist_files ${VELMORA_RUN_DIR}/nist/${name})
endforeach()
install(FILES ${velmora_nist_files} DESTINATION ${velmora_share}/nist)

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/velmora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The entry names absolute paths, so it is written when the prefix is known: at install time.
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(entry \"\$ENV{DESTDIR}\${prefix}/${CMAKE_INSTALL_DATADIR}/applications/velmora.desktop\")
  message(STATUS \"Installing: \${entry}\")
  file(WRITE \"\${entry}\" \"[Desktop Entry]
Type=Application
Name=Velmora
GenericName=Statistics demo
Comment=Worked examples of the Tesmora Statistics toolkit
Exec=\${prefix}/${CMAKE_INSTALL_BINDIR}/velmora
Path=\${prefix}/${velmora_share}
Icon=velmora
Terminal=false
Categories=Education;Science;Math;
\")")
