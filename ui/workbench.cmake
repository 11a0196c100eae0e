# The spectra workbench: its window, plot, setup file and worker thread, the
# oscillator window it opens, and the main window's entries for it. A library
# of its own, so the plotting library's flags stay out of the other windows'
# objects.
find_package(Qt6 REQUIRED COMPONENTS PrintSupport Svg)
find_package(QCustomPlotQt6 REQUIRED)
add_library(oscilab_workbench STATIC
  ${CMAKE_CURRENT_LIST_DIR}/workbench_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/study_runner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbench_plot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/history_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbench_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window_workbench.cpp
)
target_link_libraries(oscilab_workbench PUBLIC oscilab_ui oscilab_study
                      QCustomPlotQt6::QCustomPlotQt6 Qt6::PrintSupport Qt6::Svg)
# The main window opens the workbench: whatever links the windows links it.
target_link_libraries(oscilab_ui INTERFACE $<LINK_ONLY:oscilab_workbench>)
