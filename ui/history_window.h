// One oscillator picked on a spectrum: its displacement and acceleration
// histories, its force-displacement loops and its energies, stacked in one
// window, with the energy balance error in a label.
#pragma once

#include <QWidget>

#include "study/single_oscillator.h"

class QCustomPlot;
class QLabel;

namespace osc::ui {

class HistoryWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HistoryWindow(const OscillatorHistory& h, QWidget* parent = nullptr);

  // Displacement, acceleration, force-displacement, energies (input,
  // kinetic, damping, spring against time, with a legend).
  QCustomPlot* Plot(int k) const { return plots_[k]; }
  // "Energy balance error = 0.0012 %".
  QLabel* BalanceLabel() const { return balance_; }

 private:
  QCustomPlot* plots_[4] = {};
  QLabel* balance_ = nullptr;
};

}  // namespace osc::ui
