// CSV result files: numbers in their shortest round-trip form, written to a
// staging file that replaces the target only when the whole file is done.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace osc {

// The shortest text that reads back to the same double ("0.1", "1e+20",
// "-2.5e-07"), with a period as decimal separator whatever the locale. NaN is
// written as "nan", infinities as "inf" and "-inf".
std::string FormatShortest(double value);

// Appends a number to a CSV line, with a comma before it when the line
// already holds an item.
void AppendCsvNumber(std::string& line, double value);
// Appends a text item, with a comma before it when needed; quoted (quotes
// doubled) when it holds a comma, a quote or a line break.
void AppendCsvText(std::string& line, std::string_view text);

// Writes lines to "<folder>/.<name>.staging-<pid>.<host>" beside the target
// and renames the staging file over the target on Commit(). The staging file
// is created afresh, never through a symbolic link; staging files of the same
// target left by processes of this computer that no longer run are removed
// first (those of other computers sharing the folder are left alone). Destroying a
// writer that was not committed removes the staging file and leaves the
// target as it was. Every failure (open, write, flush, sync, close, rename)
// throws osc::Error (Kind::File) naming the target.
class StagedCsvWriter {
 public:
  explicit StagedCsvWriter(std::filesystem::path target);
  StagedCsvWriter(const StagedCsvWriter&) = delete;
  StagedCsvWriter& operator=(const StagedCsvWriter&) = delete;
  ~StagedCsvWriter();

  // Writes `line` followed by a line feed.
  void WriteLine(std::string_view line);
  // Flushes, syncs and closes the staging file: after it only the rename is
  // left, so that several files can be finished first and renamed together.
  void Close();
  // Close() when not done yet, then renames over the target.
  void Commit();

  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& stagingPath() const { return staging_; }

 private:
  [[noreturn]] void Fail(const std::string& what);
  std::filesystem::path target_;
  std::filesystem::path staging_;
  std::FILE* file_ = nullptr;
  bool closed_ = false;
  bool committed_ = false;
};

}  // namespace osc
