// One oscillator picked on a spectrum: its displacement and acceleration
// histories and its force-displacement loops, stacked in one window.
#pragma once

#include <QWidget>

#include "spectra/single_oscillator.h"

class QCustomPlot;

namespace osc::ui {

class HistoryWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HistoryWindow(const OscillatorHistory& h, QWidget* parent = nullptr);

  // Displacement, acceleration, force-displacement.
  QCustomPlot* Plot(int k) const { return plots_[k]; }

 private:
  QCustomPlot* plots_[3] = {};
};

}  // namespace osc::ui
