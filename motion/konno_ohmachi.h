// Konno-Ohmachi smoothing of a spectrum: a window of constant width on a
// logarithmic frequency axis.
#pragma once

#include <vector>

namespace osc {

// The window W(f, fc) = [sin(b log10(f / fc)) / (b log10(f / fc))]^4, 1 at
// f = fc.
double KonnoOhmachiWeight(double f, double fc, double b);

// At each frequency fc > 0: sum W(f_k, fc) A_k / sum W(f_k, fc) over the
// frequencies f_k > 0. A frequency of 0 keeps its amplitude. Throws
// osc::Error (Kind::Input) for b not above 0.
std::vector<double> KonnoOhmachiSmooth(const std::vector<double>& frequencyHz,
                                       const std::vector<double>& amplitude, double b);

// The same sums at other centre frequencies (each > 0), e.g. a few hundred
// spaced evenly on a log axis for a plot: N per centre instead of N^2 / 4.
std::vector<double> KonnoOhmachiSmoothAt(const std::vector<double>& frequencyHz,
                                         const std::vector<double>& amplitude, double b,
                                         const std::vector<double>& centresHz);

}  // namespace osc
