// The Record window's update after a change of the high-pass corner, on a
// 40 s record at 0.005 s (8001 points): processing, measures, Fourier
// spectrum with its smoothing, and the plots redrawn. The goal: within
// 100 ms of the change.
//
//   QT_QPA_PLATFORM=offscreen build/bench/oscilab-bench-record-window
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "ui/record_window.h"

namespace {

void BM_CornerChange(benchmark::State& state) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench-record.txt";
  {
    std::ofstream out(file);
    out.precision(17);
    for (int i = 0; i <= 8000; ++i) {
      const double t = i * 0.005;
      const double env = std::exp(-std::pow((t - 12.0) / 8.0, 2));
      out << t << ','
          << 6.0 * env *
                 (std::sin(2 * std::numbers::pi * t / 0.9) +
                  0.5 * std::sin(2 * std::numbers::pi * t / 0.37))
          << '\n';
    }
  }
  osc::ui::RecordWindow w([](const QString&) {});
  w.openRecord(file, QStringLiteral("bench"));
  w.show();
  w.findChild<QComboBox*>(QStringLiteral("RecordFilter"))->setCurrentIndex(3);
  auto* corner = w.findChild<QDoubleSpinBox*>(QStringLiteral("RecordHighPassCorner"));
  QApplication::processEvents();
  bool flip = false;
  for (auto _ : state) {
    corner->setValue(flip ? 0.1 : 0.2);  // recomputes everything
    QApplication::processEvents();       // the queued replots
    flip = !flip;
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_CornerChange)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
