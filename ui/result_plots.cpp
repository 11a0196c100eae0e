/*
 * Draws run results in chart windows that are created on first use and then kept by name, visible
 * or not. Display and DisplayEnergy load the files and build the chart descriptions first, then
 * hand each one to Show, which places, raises and fills its window. Refresh never creates a
 * window: it redraws the visible ones of the run's kind and closes the visible ones of the other.
 * A window gets the current notes just before each chart.
 */
#include "ui/result_plots.h"

#include <map>
#include <memory>

#include "data/energy_history.h"
#include "data/result_files.h"
#include "model/error.h"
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

  // Creates the window from its kLayouts entry the first time a name is asked for. The name must
  // be in that table: without an entry the slot stays null and there is nothing to dereference, so
  // a new chart needs a layout first.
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
// Defined here, where Windows is complete, because unique_ptr needs the full type to delete it.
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
  if (!wasOpen) {
    // Cascaded from any open chart window at the same place, so none hides
    // another entirely.
    QPoint at = window.pos();
    // Each shift can land on another open chart, perhaps one already passed in this scan, so the
    // scan repeats until a pass moves nothing. With windows at (500, 36) and (532, 68), a third
    // wanting (500, 36) ends at (564, 100). Only an exact match of positions counts.
    for (bool moved = true; moved;) {
      moved = false;
      for (const auto& [name, other] : windows_->byName) {
        if (other.get() != &window && other->isVisible() && other->pos() == at) {
          at += QPoint(32, 32);
          moved = true;
        }
      }
    }
    window.move(at);
  }
  window.show();
  if (wasOpen) window.raise();
  window.SetNotes(notes_);
  window.ShowChart(std::move(chart));
}

void ResultPlots::Refresh(int modeCode, const std::filesystem::path& dir) {
  const bool history = modeCode == 1 || modeCode == 2;
  // Looks up with find rather than Get, so asking about a window never creates it. A closed window
  // counts as not open although its object still exists.
  const auto open = [this](const char* name) {
    const auto it = windows_->byName.find(QString::fromLatin1(name));
    return it != windows_->byName.end() && it->second->isVisible() ? it->second.get() : nullptr;
  };
  const auto close = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (ChartWindow* w = open(n)) w->close();
  };
  const bool family = history ? (open("Form2") || open("Form4") || open("Form5"))
                              : (open("Form7") || open("Form8"));
  if (history) close({"Form7", "Form8"});
  else close({"Form2", "Form4", "Form5", "Form9"});
  // With no window of the family open the files are not read at all, so a bad file then goes
  // unnoticed here.
  if (family) {
    try {
      for (ChartSpec& chart :
           history ? TimeHistoryCharts(LoadTimeHistory(dir)) : SpectrumCharts(LoadSpectra(dir))) {
        if (ChartWindow* w = open(chart.window.c_str())) {
          w->SetNotes(notes_);
          w->ShowChart(std::move(chart));
        }
      }
    } catch (const Error&) {
      // Loading throws before the first redraw, so no window of the family is left mixing old and
      // new data. The energy window is not in this list because it depends on its own load below.
      close({"Form2", "Form4", "Form5", "Form7", "Form8"});
    }
  }
  if (ChartWindow* w = history ? open("Form9") : nullptr) {
    try {
      ChartSpec chart = EnergyChart(LoadEnergyHistory(dir));
      w->SetNotes(notes_);
      w->ShowChart(std::move(chart));
    } catch (const Error&) {
      w->close();
    }
  }
}

// Also returns a window that was opened once and has since been closed.
QWidget* ResultPlots::window(const QString& name) const {
  const auto it = windows_->byName.find(name);
  return it == windows_->byName.end() ? nullptr : it->second.get();
}

}  // namespace osc::ui
