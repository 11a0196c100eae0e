# The desktop's view of the program: the menu entry, its icon in the hicolor
# theme (drawn at build time by tools/oscilab-icon with the window's own
# icon), and the MIME type of AT2 records, so that a file manager opens them
# with the program (the window takes a record on its command line).
if(NOT TARGET oscilab-icon)
  return()
endif()
set(icon_dir ${PROJECT_BINARY_DIR}/icons)
set(icon_files ${icon_dir}/oscilab.svg ${icon_dir}/oscilab-48.png ${icon_dir}/oscilab-256.png)
add_custom_command(OUTPUT ${icon_files}
  COMMAND oscilab-icon ${icon_dir}
  DEPENDS oscilab-icon
  COMMENT "Desktop icons"
  VERBATIM)
add_custom_target(oscilab-icons ALL DEPENDS ${icon_files})

set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${icon_dir}/oscilab.svg DESTINATION ${hicolor}/scalable/apps COMPONENT oscilab)
install(FILES ${icon_dir}/oscilab-48.png DESTINATION ${hicolor}/48x48/apps
        RENAME oscilab.png COMPONENT oscilab)
install(FILES ${icon_dir}/oscilab-256.png DESTINATION ${hicolor}/256x256/apps
        RENAME oscilab.png COMPONENT oscilab)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/oscilab.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT oscilab)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/oscilab-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME oscilab.xml COMPONENT oscilab)
