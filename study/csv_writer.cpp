#include "study/csv_writer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include <unistd.h>

#include "model/error.h"

namespace osc {

std::string FormatShortest(double value) {
  if (std::isnan(value)) return "nan";
  char buf[64];
  // Without a format or precision to_chars gives the shortest round-trip form
  // in the C locale's notation, whatever the global locale.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, ec == std::errc() ? end : buf);
}

void AppendCsvNumber(std::string& line, double value) {
  AppendCsvText(line, FormatShortest(value));
}

void AppendCsvText(std::string& line, std::string_view text) {
  if (!line.empty()) line += ',';
  // A field holding a comma, a quote or a line break is quoted, its quotes
  // doubled (RFC 4180).
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    line += text;
    return;
  }
  line += '"';
  for (char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

StagedCsvWriter::StagedCsvWriter(std::filesystem::path target) : target_(std::move(target)) {
  staging_ = target_;
  staging_.replace_filename("." + target_.filename().string() + ".staging-" +
                            std::to_string(::getpid()));
  file_ = std::fopen(staging_.c_str(), "wb");
  if (!file_) Fail("cannot be created");
}

StagedCsvWriter::~StagedCsvWriter() {
  if (file_) std::fclose(file_);
  if (!committed_) {
    std::error_code ec;
    std::filesystem::remove(staging_, ec);
  }
}

void StagedCsvWriter::Fail(const std::string& what) {
  const int err = errno;
  std::string message = target_.string() + ": " + what;
  if (err != 0) message += std::string(" (") + std::strerror(err) + ")";
  throw Error(Error::Kind::File, message);
}

void StagedCsvWriter::WriteLine(std::string_view line) {
  if (!file_) {
    errno = 0;
    Fail("written after it was committed");
  }
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
      std::fputc('\n', file_) == EOF)
    Fail("cannot be written");
}

void StagedCsvWriter::Commit() {
  if (!file_) {
    errno = 0;
    Fail("committed twice");
  }
  errno = 0;
  const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
  // fclose reports the last buffered write's failure too.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!flushed || !closed) Fail("cannot be written");
  std::error_code ec;
  std::filesystem::rename(staging_, target_, ec);
  if (ec) {
    errno = ec.value();
    Fail("cannot replace the file");
  }
  committed_ = true;
}

}  // namespace osc
