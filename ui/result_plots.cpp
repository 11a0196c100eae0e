#include "ui/result_plots.h"

#include <map>
#include <memory>

#include "data/energy_history.h"
#include "data/result_files.h"
#include "ui/chart_export.h"
#include "ui/chart_window.h"
#include "ui/result_charts.h"

namespace osc::ui {

namespace {

// The time-history windows stack down the right of the main window (loops
// at the top, acceleration, displacement); the spectra take the top two
// places. Twips: left, top, width, height.
const ChartWindow::Layout kLayouts[] = {
    {"Form5", 7500, 540, 7260, 2805, true, false},  {"Form4", 7500, 3855, 7245, 2880, true, false},
    {"Form2", 7500, 7230, 7230, 2730, true, false}, {"Form7", 7500, 540, 7230, 2730, false, true},
    {"Form8", 7500, 3855, 7230, 2730, false, true}, {"Form9", 7500, 540, 7260, 2805, true, false},
};

}  // namespace

struct ResultPlots::Windows {
  std::map<QString, std::unique_ptr<ChartWindow>> byName;

  ChartWindow& Get(const QString& name) {
    auto& slot = byName[name];
    if (!slot) {
      for (const auto& layout : kLayouts) {
        if (name == QLatin1String(layout.name)) slot = std::make_unique<ChartWindow>(layout);
      }
    }
    return *slot;
  }
};

std::string ResultPlots::DefaultNotes() { return UnknownRunNotes(); }

ResultPlots::ResultPlots() : windows_(std::make_unique<Windows>()) {}
ResultPlots::~ResultPlots() = default;

void ResultPlots::Display(int modeCode, const std::filesystem::path& dir) {
  // Everything is read and checked before any window changes.
  std::vector<ChartSpec> charts = (modeCode == 1 || modeCode == 2)
                                      ? TimeHistoryCharts(LoadTimeHistory(dir))
                                      : SpectrumCharts(LoadSpectra(dir));
  for (ChartSpec& chart : charts) Show(std::move(chart));
}

void ResultPlots::DisplayEnergy(const std::filesystem::path& dir) {
  ChartSpec chart = EnergyChart(LoadEnergyHistory(dir));
  Show(std::move(chart));
}

void ResultPlots::Show(ChartSpec chart) {
  ChartWindow& window = windows_->Get(QString::fromStdString(chart.window));
  // A window already open comes to the front; a new one opens there.
  const bool wasOpen = window.isVisible();
  window.show();
  if (wasOpen) window.raise();
  window.SetNotes(notes_);
  window.ShowChart(std::move(chart));
}

QWidget* ResultPlots::window(const QString& name) const {
  const auto it = windows_->byName.find(name);
  return it == windows_->byName.end() ? nullptr : it->second.get();
}

}  // namespace osc::ui
