/*
 * Steps through the displacements one line per Tick, turning millimetres into twip positions added
 * to the rest positions, until next_ reaches the end of the history.
 */
#include "ui/animation_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "data/result_files.h"

namespace osc::ui {

AnimationModel::AnimationModel(std::vector<double> displacements)
    : displacements_(std::move(displacements)) {}

AnimationModel AnimationModel::FromFile(const std::filesystem::path& path) {
  return AnimationModel(ReadDisplacementHistory(path));
}

int AnimationModel::TimerInterval(int scrollValue) {
  const int value = std::clamp(scrollValue, 0, 32767);
  // The scale is worked in floating point and rounded: 1 gives 1 ms, 33 gives 2 ms and 16384 gives
  // 501 ms.
  return static_cast<int>(std::lround(1000.0 * value / 32767 + 1));
}

bool AnimationModel::Tick() {
  if (isFinished()) return false;
  // A displacement of 12.5 mm shifts by 125 twips, so the mass goes to 5105.
  const double shift = kTwipsPerMm * displacements_[next_];
  massLeft_ = static_cast<float>(kMassLeftAtRest + shift);
  leftTop_ = static_cast<float>(kMassLeftAtRest + shift);
  rightTop_ = static_cast<float>(kRightColumnTopAtRest + shift);
  ++next_;
  return true;
}

}  // namespace osc::ui
