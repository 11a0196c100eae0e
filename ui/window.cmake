# The main window with its commands, the Help and progress windows and the
# manual window.
target_sources(oscilab_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/param_boxes.cpp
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

