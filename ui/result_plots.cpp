#include "ui/result_plots.h"

#include "model/error.h"

namespace osc::ui {

struct ResultPlots::Windows {};

ResultPlots::ResultPlots() : windows_(std::make_unique<Windows>()) {}
ResultPlots::~ResultPlots() = default;

void ResultPlots::Display(int, const std::filesystem::path&) {
  throw Error(Error::Kind::Input, "Display Results is not available yet");
}

QWidget* ResultPlots::Window(const QString&) const { return nullptr; }

}  // namespace osc::ui
