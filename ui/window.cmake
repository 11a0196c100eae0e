# The main window with its commands, the Help and progress windows, the
# manual window, and the desktop program.
target_sources(oscilab_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/window_logic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manual_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window.h
  ${CMAKE_CURRENT_LIST_DIR}/progress_window.h
  ${CMAKE_CURRENT_LIST_DIR}/help_window.h
  ${CMAKE_CURRENT_LIST_DIR}/manual_window.h
)

add_executable(oscilab ${PROJECT_SOURCE_DIR}/app/main.cpp)
target_link_libraries(oscilab PRIVATE oscilab_ui)
# Beside oscilab-batch in the build folder.
set_target_properties(oscilab PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
install(TARGETS oscilab RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/manual.html DESTINATION ${OSCILAB_DOCS_INSTALL_DIR})
