#include "data/result_files.h"

#include <exception>
#include <string>
#include <utility>

#include "model/error.h"
#include "model/number_text.h"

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
    throw Error(Error::Kind::File, path.string() + ", line " + std::to_string(pairs.size() + 1) +
                                       ": the file ends after " + std::to_string(pairs.size()) +
                                       " lines, but " + lead.filename().string() + " has " +
                                       std::to_string(leadLines));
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

constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

ResultFileSet::ResultFileSet(const fs::path& dir, const std::vector<const char*>& names)
    : buffers_(names.size()), wholeSize_(names.size(), 0) {
  files_.reserve(names.size());
  for (const char* name : names) files_.emplace_back(dir / name);
  for (auto& b : buffers_) b.reserve(kBufferBytes + 128);
}

void ResultFileSet::WriteRow(std::initializer_list<std::initializer_list<double>> lines) {
  std::size_t k = 0;
  for (const auto& items : lines) {
    std::string& buf = buffers_[k++];
    bool first = true;
    for (double v : items) {
      if (!first) buf += ',';
      buf += FormatNumber(v);
      first = false;
    }
    buf += "\r\n";
  }
  ++rows_;
  for (const auto& buf : buffers_) {
    if (buf.size() >= kBufferBytes) {
      Flush();
      break;
    }
  }
}

void ResultFileSet::Flush() {
  if (broken_) return;
  try {
    for (std::size_t k = 0; k < files_.size(); ++k) files_[k].Append(buffers_[k]);
  } catch (...) {
    // Back to the last whole row in every file, so the lines still pair up.
    broken_ = true;
    for (std::size_t k = 0; k < files_.size(); ++k) {
      try {
        files_[k].Truncate(wholeSize_[k]);
      } catch (...) {
      }
    }
    throw;
  }
  for (std::size_t k = 0; k < files_.size(); ++k) {
    buffers_[k].clear();
    wholeSize_[k] = files_[k].size();
  }
}

void ResultFileSet::Publish() {
  std::exception_ptr writeError;
  try {
    Flush();
  } catch (...) {
    writeError = std::current_exception();  // the whole rows are still put in place
  }
  for (auto& f : files_) f.Commit();
  if (writeError) std::rethrow_exception(writeError);
}

namespace {

std::vector<const char*> TimeHistoryNames(bool withEnergy) {
  std::vector<const char*> names{kDynDispFile, kDynAccFile, kDynLoopsFile};
  if (withEnergy) names.push_back(kDynEnergyFile);
  return names;
}

}  // namespace

TimeHistoryFiles::TimeHistoryFiles(const fs::path& dir, bool withEnergy)
    : set_(dir, TimeHistoryNames(withEnergy)), dir_(dir), withEnergy_(withEnergy) {}

void TimeHistoryFiles::Publish() {
  set_.Publish();
  if (!withEnergy_) {
    // The energies of an earlier time history would not belong to these files.
    std::error_code ec;
    fs::remove(dir_ / kDynEnergyFile, ec);
  }
}

SpectrumFiles::SpectrumFiles(const fs::path& dir) : set_(dir, {kDispSpecFile, kAccSpecFile}) {}

std::vector<std::string> ResultFileNames() {
  return {kDynDispFile, kDynAccFile, kDynLoopsFile, kDynEnergyFile, kDispSpecFile, kAccSpecFile};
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
