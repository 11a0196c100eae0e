// A chart surface that only writes down what is drawn, with fixed text
// metrics: each character is `charWidth` units wide, a line `lineHeight`
// units high (negative: y grows upward).
#pragma once

#include <QString>
#include <vector>

#include "ui/plot_surface.h"

namespace osc::ui::test {

struct Mark {
  enum Kind { Clear, Line, Box, Point, Text };
  Kind kind;
  float x1 = 0;
  float y1 = 0;
  float x2 = 0;
  float y2 = 0;
  int style = 0;
  QString text;
};

class RecordingSurface : public PlotSurface {
 public:
  double charWidth = 0.25;
  double lineHeight = -10;
  std::vector<Mark> marks;

  double TextWidth(const QString& s) const override { return charWidth * s.size(); }
  double TextHeight(const QString&) const override { return lineHeight; }

  std::vector<Mark> Of(Mark::Kind kind) const {
    std::vector<Mark> out;
    for (const Mark& m : marks) {
      if (m.kind == kind) out.push_back(m);
    }
    return out;
  }

 protected:
  void DrawClear() override { marks.push_back({Mark::Clear, 0, 0, 0, 0, 0, {}}); }
  void DrawLine(float x1, float y1, float x2, float y2, int style) override {
    marks.push_back({Mark::Line, x1, y1, x2, y2, style, {}});
  }
  void DrawBox(float x1, float y1, float x2, float y2, int style) override {
    marks.push_back({Mark::Box, x1, y1, x2, y2, style, {}});
  }
  void DrawPoint(float x, float y) override { marks.push_back({Mark::Point, x, y, x, y, 0, {}}); }
  void DrawText(float x, float y, const QString& s) override {
    marks.push_back({Mark::Text, x, y, x, y, 0, s});
  }
};

}  // namespace osc::ui::test
