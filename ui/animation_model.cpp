#include "ui/animation_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "data/line_format.h"

namespace osc::ui {

AnimationModel::AnimationModel(std::vector<double> displacements)
    : displacements_(std::move(displacements)) {}

AnimationModel AnimationModel::FromFile(const std::filesystem::path& path) {
  const auto pairs = ReadPairFile(path);
  std::vector<double> displacements;
  displacements.reserve(pairs.size());
  for (const auto& p : pairs) displacements.push_back(p.second);  // the time is not shown
  return AnimationModel(std::move(displacements));
}

int AnimationModel::TimerInterval(int scrollValue) {
  const int value = std::clamp(scrollValue, 0, 32767);
  return static_cast<int>(std::lround(1000.0 * value / 32767 + 1));
}

bool AnimationModel::Tick() {
  if (isFinished()) return false;
  const double shift = kTwipsPerMm * displacements_[next_];
  massLeft_ = static_cast<float>(kMassLeftAtRest + shift);
  leftTop_ = static_cast<float>(kMassLeftAtRest + shift);
  rightTop_ = static_cast<float>(kRightColumnTopAtRest + shift);
  ++next_;
  return true;
}

}  // namespace osc::ui
