target_sources(oscilab_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/plot_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_primitives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/painter_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_charts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chart_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/svg_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chart_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_plots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation_elements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation_window.cpp
)
