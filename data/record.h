// Ground-acceleration records: the catalogue of names that come with the
// program, and the reader of record files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace osc {

// The twenty catalogue records, in list order.
extern const std::array<const char*, 20> kCatalogue;
inline constexpr const char* kDefaultRecord = "NRIDGE1-60";

// The most points a record may hold; a guard against runaway files, far
// beyond the longest real accelerograms.
inline constexpr size_t kMaxRecordPoints = 20'000'000;

// A ground record as the engine uses it. Point n (n = 1 ... N) sits at index n;
// index 0 is unused, so the intervals i = 2 ... N run from point i-1 to point i.
struct GroundRecord {
  std::vector<double> RecTime;  // s
  std::vector<double> RecAcc;   // ground acceleration / PeakDisp, 1/s^2
  size_t Points() const { return RecTime.empty() ? 0 : RecTime.size() - 1; }
};

// A record as read from a file, in m/s^2.
struct RawRecord {
  std::vector<double> time;  // s, strictly increasing
  std::vector<double> acc;   // m/s^2
  // The file line of each point, for messages; may be left empty.
  std::vector<std::uint32_t> line;
};

// Reads a record file: a PEER NGA AT2 file (recognised by its header), or
// pairs "time, acceleration" separated by commas, blanks or line breaks; a
// '#' starts a comment that runs to the end of its line.
// Throws osc::Error naming the file and the point or line of a fault: a file
// that cannot be opened, a non-number, an odd count of numbers, fewer than two
// points, times that do not strictly increase, too many points.
RawRecord ReadRecordFile(const std::filesystem::path& path);

// Parses a record file's contents; `name` is used in messages.
RawRecord ParseRecordText(std::string_view contents, const std::string& name);

// True when the contents start with the PEER NGA AT2 header.
bool LooksLikeAt2(std::string_view contents);
// Reads a PEER NGA AT2 file: four header lines, then accelerations in g.
// Times are 0, DT, 2 DT, ...; accelerations are converted to m/s^2 (x 9.81).
RawRecord ParseAt2Text(std::string_view contents, const std::string& name);

// The largest record file read, checked from its size before it is read: a
// point takes far fewer than 50 characters.
inline constexpr size_t kMaxRecordFileBytes = kMaxRecordPoints * 50;

// Divides the accelerations by PeakDisp and stores them from index 1.
// Throws osc::Error, naming `name` and the line of the point, when PeakDisp is
// zero, when a time or a divided acceleration is not a finite number, or when
// two points are closer than the smallest normal double (1e-308 s) or
// farther apart than the largest one.
GroundRecord NormaliseRecord(const RawRecord& raw, double peakDisp,
                             const std::string& name = "the record");

// Where a catalogue name is looked for: the working directory first, so a
// user's own file of that name wins, then the given folders in order.
// Returns the first existing "<dir>/<name>.DAT", or the working-directory path
// when none exists (so the error names the expected file).
std::filesystem::path FindCatalogueRecord(const std::string& name,
                                          const std::filesystem::path& workDir,
                                          const std::vector<std::filesystem::path>& recordDirs);

}  // namespace osc
