# The spectra workbench: its window (records table, options, curves, menus
# and exports), plot, setup file and worker thread, the oscillator window it
# opens, and the main window's entries for it.
target_sources(oscilab_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/workbench_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_fit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/study_runner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbench_plot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/history_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbench_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbench_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbench_measures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbench_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbench_curves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbench_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbench_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbench_sliding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbench_sliding_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window_workbench.cpp
)
# Its incremental dynamic analysis: settings, run, view.
target_sources(oscilab_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/workbench_ida.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbench_ida_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/study_runner_ida.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ida_view.cpp
)
# The Record window: one record's histories, Husid curve, Fourier spectrum,
# measures and processing.
target_sources(oscilab_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/record_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_window_plots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window_record.cpp
)
