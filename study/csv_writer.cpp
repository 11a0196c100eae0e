#include "study/csv_writer.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "model/error.h"

namespace osc {

namespace {

// The shortest round-trip text of value in buf; returns its length.
std::size_t ShortestInto(char (&buf)[64], double value) {
  if (std::isnan(value)) {
    std::memcpy(buf, "nan", 3);
    return 3;
  }
  // Without a format or precision to_chars gives the shortest round-trip form
  // in the C locale's notation, whatever the global locale.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0;
}

}  // namespace

std::string FormatShortest(double value) {
  char buf[64];
  return std::string(buf, ShortestInto(buf, value));
}

void AppendCsvNumber(std::string& line, double value) {
  // A number's text (digits, sign, point, exponent, inf, nan) holds nothing
  // that needs quoting: it goes into the line as it is.
  char buf[64];
  const std::size_t n = ShortestInto(buf, value);
  if (!line.empty()) line += ',';
  line.append(buf, n);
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

namespace {

// This computer's name as it goes into a staging name: letters, digits, '-'
// and '.', at most 64 characters ("" when it cannot be had).
std::string HostTag() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return {};
  std::string tag;
  for (const char* c = host; *c && tag.size() < 64; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-' || *c == '.') tag += *c;
  return tag;
}

// Removes "<prefix><pid>.<host>" (and "<prefix><pid>") files of `dir` that a
// process of this computer left and that no longer runs: a run killed while
// writing. A process that runs (even as another user) keeps its file, and so
// does a process of another computer sharing the folder, which cannot be
// asked.
void RemoveDeadStagingFiles(const std::filesystem::path& dir, const std::string& prefix,
                            const std::string& host) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::string rest = name.substr(prefix.size());
    const std::size_t dot = rest.find('.');
    const std::string digits = rest.substr(0, dot);
    if (dot != std::string::npos && rest.substr(dot + 1) != host) continue;
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const auto pid = static_cast<pid_t>(std::stol(digits));
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      std::filesystem::remove(it->path(), ignored);
    }
  }
}

}  // namespace

StagedCsvWriter::StagedCsvWriter(std::filesystem::path target) : target_(std::move(target)) {
  const std::string prefix = "." + target_.filename().string() + ".staging-";
  const std::string host = HostTag();
  staging_ = target_;
  staging_.replace_filename(prefix + std::to_string(::getpid()) + (host.empty() ? "" : "." + host));
  const std::filesystem::path dir =
      target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
  RemoveDeadStagingFiles(dir, prefix, host);
  // Exclusive and without following a link; a file of this name can only be
  // a leftover of an ended process that had this process's number.
  int fd = ::open(staging_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST && ::unlink(staging_.c_str()) == 0)
    fd = ::open(staging_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) file_ = ::fdopen(fd, "wb");
  if (!file_) {
    const int err = errno;
    if (fd >= 0) {
      ::close(fd);
      ::unlink(staging_.c_str());
    }
    errno = err;
    Fail("cannot be created");
  }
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

void StagedCsvWriter::Close() {
  if (!file_) {
    errno = 0;
    Fail("closed twice");
  }
  errno = 0;
  const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
  const bool synced = flushed && ::fsync(::fileno(file_)) == 0;
  // fclose reports the last buffered write's failure too.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  closed_ = true;
  if (!flushed || !synced || !closed) Fail("cannot be written");
}

void StagedCsvWriter::Commit() {
  if (committed_) {
    errno = 0;
    Fail("committed twice");
  }
  if (!closed_) Close();
  std::error_code ec;
  std::filesystem::rename(staging_, target_, ec);
  if (ec) {
    errno = ec.value();
    Fail("cannot replace the file");
  }
  committed_ = true;
}

}  // namespace osc
