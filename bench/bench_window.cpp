// A run started from the main window against the same run without a window:
// the window lets its events be processed about every 20 ms, which should
// cost next to nothing.
//
//   QT_QPA_PLATFORM=offscreen build/bench/oscilab-bench-window
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/analysis.h"
#include "model/number_text.h"
#include "ui/main_window.h"
#include "ui/messenger.h"

namespace {

namespace fs = std::filesystem;

// Takes the window's messages without a dialog, which would wait for a user. Notices are dropped
// and the text of the latest failure is kept for the benchmark to check.
class Silent : public osc::ui::Messenger {
 public:
  void Inform(QWidget*, const QString&) override {}
  void Fail(QWidget*, const QString& text) override { failure = text; }
  QString failure;
};

// A 60 s record at 0.02 s spacing in a temporary folder.
class Workspace {
 public:
  // Writes 3001 points, from 0 to 60 s, with the same formula as the record of the engine
  // benchmark. The file is closed when the constructor returns, before a run opens it.
  Workspace()
      : dir_(fs::temp_directory_path() / ("oscilab-bench-window-" + std::to_string(getpid()))) {
    fs::create_directories(dir_);
    std::ofstream out(dir_ / "bench.dat");
    for (int i = 0; i <= 3000; ++i) {
      const double t = i * 0.02;
      const double env = std::exp(-std::pow((t - 15.0) / 10.0, 2));
      out << osc::FormatNumber(t) << ","
          << osc::FormatNumber(6.0 * env *
                               (std::sin(2 * M_PI * t / 0.9) + 0.5 * std::sin(2 * M_PI * t / 0.37)))
          << "\n";
    }
  }
  ~Workspace() { fs::remove_all(dir_); }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

void BM_TimeHistoryFromWindow(benchmark::State& state) {
  Workspace ws;
  Silent messages;
  // Declared last and so destroyed first, while the messenger it points to and its work folder
  // still exist.
  osc::ui::MainWindow w;
  w.setWorkDir(ws.dir());
  w.setMessenger(&messages);
  // Widgets are found by object name; findChild returns null for a name that no longer exists, so
  // a renamed widget breaks this setup.
  w.findChild<QRadioButton*>(QStringLiteral("Option6"))->click();
  w.findChild<QLineEdit*>(QStringLiteral("Text10"))->setText(QStringLiteral("bench.dat"));
  for (auto _ : state) w.OnPerformAnalysis();
  // Checked once after the loop: a failure in any iteration marks the benchmark as an error, so
  // the time of a failed run is not taken for a result.
  if (!messages.failure.isEmpty()) state.SkipWithError(messages.failure.toStdString().c_str());
}

// The baseline: the same record and default parameters given straight to RunAnalysis, with the
// folder and options prepared outside the timed loop.
void BM_TimeHistoryWithoutWindow(benchmark::State& state) {
  Workspace ws;
  osc::RunOptions o;
  o.workDir = ws.dir();
  o.record.userSupplied = true;
  o.record.userPath = "bench.dat";
  for (auto _ : state) benchmark::DoNotOptimize(osc::RunAnalysis(osc::DefaultParams(), o).RespDisp);
}

}  // namespace

BENCHMARK(BM_TimeHistoryWithoutWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TimeHistoryFromWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  // Must exist before any widget is made. It also removes Qt's own options from argc and argv
  // before the benchmark library reads what is left.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
