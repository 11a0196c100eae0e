// Target (design) spectra: the pseudo-acceleration a design code or a file
// asks for at each period, in g.
//
//   asce7-16:sds=S,sd1=S,tl=T     the two-branch code spectrum with
//       T0 = 0.2 SD1/SDS, TS = SD1/SDS:
//       SDS (0.4 + 0.6 T/T0) for T < T0, SDS up to TS, SD1/T up to TL,
//       SD1 TL / T^2 beyond
//   ec8:type=1|2,ground=A..E,ag=G[,damping=5][,importance=1]
//       the horizontal elastic spectrum with S, TB, TC, TD of the ground type
//       (EcCorners), eta = sqrt(10 / (5 + xi)) >= 0.55 and a = importance x ag:
//       a S (1 + T/TB (2.5 eta - 1)) up to TB, 2.5 a S eta up to TC,
//       2.5 a S eta TC/T up to TD, 2.5 a S eta TC TD / T^2 beyond
//   file:PATH                     a CSV of period_s,psa_g, interpolated
//       linearly in ln T and ln PSA between its points
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace osc {

enum class TargetKind { Asce7_16, Ec8, File };

// The corner values of one ground type of the EC8 spectrum.
struct EcCorners {
  double s, tbS, tcS, tdS;
};

// The recommended values for spectrum type 1 or 2 and ground 'A' .. 'E'.
// Throws osc::Error (Kind::Input) for another type or ground.
EcCorners EcCornersFor(int type, char ground);

struct TargetSpectrum {
  TargetKind kind = TargetKind::Asce7_16;
  std::string text;  // the --target text as given
  // asce7-16
  double sds = 0, sd1 = 0, tlS = 0;
  // ec8
  int ecType = 1;
  char ground = 'A';
  double agG = 0, dampingPct = 5, importance = 1;
  EcCorners corners{};
  // file: the points, periods strictly increasing, both > 0
  std::string path;
  std::vector<double> periodsS, psaG;

  // The target's PSA (g) at period T > 0. Throws osc::Error (Kind::Input)
  // for a file target and a period outside its first and last period.
  double PsaG(double periodS) const;
};

// Parses the text of --target SPEC. Throws osc::Error: Kind::Input naming
// the parameter that is missing, unknown, given twice or out of range;
// Kind::File naming the file and line for a target file that cannot be read
// or is malformed (no header "period_s,psa_g", a line without two numbers,
// periods not increasing, a value <= 0, fewer than two points).
TargetSpectrum ParseTargetSpec(std::string_view spec);

// Parses the contents of a target file; `name` is used in messages. Lines
// starting with '#' and blank lines are skipped.
void ParseTargetFileText(std::string_view contents, const std::string& name,
                         std::vector<double>& periodsS, std::vector<double>& psaG);

}  // namespace osc
