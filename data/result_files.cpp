#include "data/result_files.h"

#include <string>
#include <utility>

#include "model/error.h"

namespace osc {

namespace {

using Pairs = std::vector<std::pair<double, double>>;
namespace fs = std::filesystem;

Pairs ReadNonEmpty(const fs::path& path) {
  Pairs pairs = ReadPairFile(path);
  if (pairs.empty()) {
    throw Error(Error::Kind::File,
                path.string() + ", line 1: the file holds no results (run the analysis first)");
  }
  return pairs;
}

// The files of one run pair up line by line; a partner of another length
// comes from another run or from one still being written.
Pairs ReadPartner(const fs::path& path, const fs::path& lead, std::size_t leadLines) {
  Pairs pairs = ReadPairFile(path);
  if (pairs.size() < leadLines) {
    throw Error(Error::Kind::File,
                path.string() + ", line " + std::to_string(pairs.size() + 1) +
                    ": the file ends after " + std::to_string(pairs.size()) + " lines, but " +
                    lead.filename().string() + " has " + std::to_string(leadLines));
  }
  if (pairs.size() > leadLines) {
    throw Error(Error::Kind::File, path.string() + ", line " + std::to_string(leadLines + 1) +
                                       ": the file has " + std::to_string(pairs.size()) +
                                       " lines, but " + lead.filename().string() + " has only " +
                                       std::to_string(leadLines));
  }
  return pairs;
}

// The extremes start from the first value read, so no value is left out of
// the range however large it is.
Extremes ExtremesOf(const Pairs& pairs) {
  Extremes e{pairs.front().second, pairs.front().second};
  for (const auto& p : pairs) {
    if (p.second < e.min) e.min = p.second;
    if (p.second > e.max) e.max = p.second;
  }
  return e;
}

}  // namespace

TimeHistoryFiles::TimeHistoryFiles(const fs::path& dir, bool staged, bool withEnergy)
    : final_{dir / kDynDispFile, dir / kDynAccFile, dir / kDynLoopsFile, dir / kDynEnergyFile},
      written_{final_},
      staged_(staged),
      withEnergy_(withEnergy) {
  if (staged) {
    for (auto& p : written_) p += ".part";
  }
  disp_ = PairFileWriter(written_[0]);
  acc_ = PairFileWriter(written_[1]);
  loops_ = PairFileWriter(written_[2]);
  if (withEnergy) energy_ = PairFileWriter(written_[3]);
}

TimeHistoryFiles::~TimeHistoryFiles() {
  if (!staged_ || published_) return;
  disp_ = PairFileWriter();
  acc_ = PairFileWriter();
  loops_ = PairFileWriter();
  energy_ = PairFileWriter();
  std::error_code ec;
  for (size_t k = 0; k < written_.size(); ++k) {
    if (k < 3 || withEnergy_) fs::remove(written_[k], ec);
  }
}

void TimeHistoryFiles::Close() {
  disp_.Close();
  acc_.Close();
  loops_.Close();
  energy_.Close();
}

void TimeHistoryFiles::Publish() {
  Close();
  for (size_t k = 0; k < final_.size(); ++k) {
    std::error_code ec;
    if (k == 3 && !withEnergy_) {
      fs::remove(final_[k], ec);
      continue;
    }
    fs::rename(written_[k], final_[k], ec);
    if (ec) {
      throw Error(Error::Kind::File, "cannot replace " + final_[k].string() + ": " + ec.message());
    }
  }
  published_ = true;
}

SpectrumFiles::SpectrumFiles(const fs::path& dir)
    : disp_(dir / kDispSpecFile), acc_(dir / kAccSpecFile) {}

void SpectrumFiles::Close() {
  disp_.Close();
  acc_.Close();
}

TimeHistorySeries LoadTimeHistory(const fs::path& dir) {
  const fs::path dispPath = dir / kDynDispFile;
  const Pairs disp = ReadNonEmpty(dispPath);
  const Pairs acc = ReadPartner(dir / kDynAccFile, dispPath, disp.size());
  const Pairs loops = ReadPartner(dir / kDynLoopsFile, dispPath, disp.size());

  TimeHistorySeries s;
  const std::size_t n = disp.size() + 1;
  s.time.reserve(n);
  s.disp.reserve(n);
  s.acc.reserve(n);
  s.force.reserve(n);
  // Every curve starts at rest, at (0, 0).
  s.time.push_back(0);
  s.disp.push_back(0);
  s.acc.push_back(0);
  s.force.push_back(0);
  for (std::size_t i = 0; i < disp.size(); ++i) {
    s.time.push_back(acc[i].first);  // the time of dynacc.dat is the one shown
    s.disp.push_back(disp[i].second);
    s.acc.push_back(acc[i].second);
    s.force.push_back(loops[i].second);  // its displacement column is not used
  }
  s.dispRange = ExtremesOf(disp);
  s.accRange = ExtremesOf(acc);
  s.forceRange = ExtremesOf(loops);
  return s;
}

SpectrumSeries LoadSpectra(const fs::path& dir) {
  const fs::path dispPath = dir / kDispSpecFile;
  const Pairs disp = ReadNonEmpty(dispPath);
  const Pairs acc = ReadPartner(dir / kAccSpecFile, dispPath, disp.size());

  SpectrumSeries s;
  s.period.reserve(disp.size());
  s.disp.reserve(disp.size());
  s.acc.reserve(disp.size());
  for (std::size_t i = 0; i < disp.size(); ++i) {
    s.period.push_back(acc[i].first);  // the period of accspec.dat is the one shown
    s.disp.push_back(disp[i].second);
    s.acc.push_back(acc[i].second);
  }
  s.dispRange = ExtremesOf(disp);
  s.accRange = ExtremesOf(acc);
  return s;
}

std::vector<double> ReadDisplacementHistory(const fs::path& path) {
  const Pairs pairs = ReadPairFile(path);
  std::vector<double> displacements;
  displacements.reserve(pairs.size());
  for (const auto& p : pairs) displacements.push_back(p.second);  // the time is not shown
  return displacements;
}

}  // namespace osc
