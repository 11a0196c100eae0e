target_sources(oscilab_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/result_plots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation_window.cpp
)
