// The replay of a displacement history: which line comes next and where the
// mass and the tops of the two columns stand, in twips from the top-left of
// the animation window's client area.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace osc::ui {

class AnimationModel {
 public:
  // Twips per millimetre of displacement, positive to the right.
  static constexpr double kTwipsPerMm = 10;
  // At rest the tops of the columns sit at the lower corners of the mass.
  static constexpr double kMassLeftAtRest = 4980;
  static constexpr double kRightColumnTopAtRest = 7515;
  // Before the first line the picture is as drawn: the column tops stand a
  // little inside the corners of the mass.
  static constexpr double kLeftColumnTopDrawn = 5010;
  static constexpr double kRightColumnTopDrawn = 7485;

  // The displacements (mm) of the lines, in file order.
  explicit AnimationModel(std::vector<double> displacements);

  // Reads every line of a dyndisp.dat file (time, displacement). Throws
  // osc::Error naming the file and line for a missing file or a line that
  // is not two numbers. An empty file gives a replay with nothing to show.
  static AnimationModel FromFile(const std::filesystem::path& path);

  // The timer interval (ms) for a scroll-bar value 0 to 32767: 1 ms at the
  // left end, 1001 ms at the right.
  static int TimerInterval(int scrollValue);

  // Shows the next line; false, changing nothing, once every line is shown.
  bool Tick();

  // The 1-based number of the next line to show.
  std::size_t animLine() const { return next_ + 1; }
  std::size_t lineCount() const { return displacements_.size(); }
  bool isFinished() const { return next_ >= displacements_.size(); }

  // Positions in twips, computed in double precision and handed out in
  // single precision.
  float massLeft() const { return massLeft_; }
  float leftColumnTopX() const { return leftTop_; }
  float rightColumnTopX() const { return rightTop_; }

 private:
  std::vector<double> displacements_;
  std::size_t next_ = 0;
  float massLeft_ = static_cast<float>(kMassLeftAtRest);
  float leftTop_ = static_cast<float>(kLeftColumnTopDrawn);
  float rightTop_ = static_cast<float>(kRightColumnTopDrawn);
};

}  // namespace osc::ui
