// Period grids for response spectra and comma lists of numbers, as typed on a
// command line.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace osc {

// The most periods a grid may hold, and the most items of a number list.
inline constexpr std::size_t kMaxGridPeriods = 10000;

// Reads a period grid (s). Accepted forms:
//   lo                 j / 10.0 for j = 1 ... 20
//   hi                 j / 20.0 for j = 1 ... 100
//   TMIN:TMAX:N        N evenly spaced periods, both ends included
//   TMIN:TMAX:N:log    N geometrically spaced periods, both ends included
//   T1,T2,...          the periods as listed, in the given order
// Every period is finite and > 0, TMIN < TMAX, 2 <= N <= 10000, a list holds
// at most 10000 periods and no period twice. Numbers use a period as decimal
// separator whatever the locale. Throws osc::Error (Kind::Input) whose message
// starts with --periods "TEXT": and names the fault.
std::vector<double> ParsePeriodGrid(std::string_view text);

// Reads a comma list of finite numbers (at most 10000, blanks around items
// allowed). Throws osc::Error (Kind::Input) whose message starts with
// WHAT "TEXT": and names the item at fault.
std::vector<double> ParseNumberList(std::string_view text, std::string_view what);

}  // namespace osc
