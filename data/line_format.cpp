/*
 * Writes and reads comma-separated text. The Append functions build a line item by item, and
 * SplitItems takes such text apart again, keeping the line number and whether an item was quoted.
 * PairFileWriter owns a buffered stream for files of two numbers per line, which ReadPairFile
 * reads back. Because output is buffered, a writer's Close has to be called for late write errors
 * to be reported.
 */
#include "data/line_format.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "model/error.h"
#include "model/number_text.h"

namespace osc {

namespace fs = std::filesystem;

void AppendNumberItem(std::string& line, double value) {
  // An empty line means this is the first item, so the caller must start each record with a
  // cleared string.
  if (!line.empty()) line += ',';
  line += FormatNumber(value);
}

void AppendTextItem(std::string& line, std::string_view text) {
  if (!line.empty()) line += ',';
  line += '"';
  line += text;
  line += '"';
}

std::vector<Item> SplitItems(std::string_view contents, const std::string& name) {
  std::vector<Item> items;
  int lineNo = 1;
  size_t i = 0;
  const size_t n = contents.size();
  bool atLineStart = true;
  while (i < n) {
    const char c = contents[i];
    if (c == '\n') {
      ++lineNo;
      ++i;
      atLineStart = true;
      continue;
    }
    if (c == '\r') {
      ++i;
      continue;
    }
    // The comma ending an item is consumed with it, so one met here is a repeat: "1,,2" gives two
    // items. A comma that opens a line instead falls through and gives an empty item.
    if (c == ',' && !atLineStart) {
      ++i;
      continue;
    }
    atLineStart = false;
    Item item;
    item.line = lineNo;
    // Looks past blanks for a quote without moving i, so an unquoted item keeps its leading
    // blanks.
    size_t j = i;
    while (j < n && (contents[j] == ' ' || contents[j] == '\t')) ++j;
    if (j < n && contents[j] == '"') {
      const size_t close = contents.find('"', j + 1);
      const size_t eol = contents.find('\n', j + 1);
      // A quoted text must close on its own line; otherwise a lost quote would swallow the
      // following lines.
      if (close == std::string_view::npos || (eol != std::string_view::npos && eol < close)) {
        throw Error(Error::Kind::File, name + ", line " + std::to_string(lineNo) +
                                           ": a quoted text has no closing quote");
      }
      item.text = std::string(contents.substr(j + 1, close - j - 1));
      item.quoted = true;
      i = close + 1;
      // Skip to the separator.
      while (i < n && contents[i] != ',' && contents[i] != '\n' && contents[i] != '\r') ++i;
    } else {
      size_t end = i;
      while (end < n && contents[end] != ',' && contents[end] != '\n' && contents[end] != '\r')
        ++end;
      item.text = std::string(contents.substr(i, end - i));
      i = end;
    }
    // Takes the comma only; a line break is left for the top of the loop, which counts lines.
    if (i < n && contents[i] == ',') ++i;
    items.push_back(std::move(item));
  }
  return items;
}

std::string_view SkipByteOrderMark(std::string_view contents) {
  // The result is a view into the caller's text, which must outlive it.
  if (contents.substr(0, 3) == "\xEF\xBB\xBF") contents.remove_prefix(3);
  return contents;
}

PairFileWriter::PairFileWriter(const fs::path& path) : name_(path.string()) {
  file_ = std::fopen(name_.c_str(), "wb");
  if (!file_) {
    throw Error(Error::Kind::File, "cannot create " + ShownText(name_) + ": " + OsCause(errno));
  }
  // A buffer of our own: given none, the C library ignores the size asked for.
  constexpr size_t kBufferBytes = size_t{1} << 16;
  buffer_ = std::make_unique<char[]>(kBufferBytes);
  // This must precede any other use of the stream, and the buffer must live until the stream is
  // closed.
  std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
  line_.reserve(64);
}

// Moving the pointer leaves the buffer at the same address, so the stream can go on using it. The
// source's handle is cleared so that only one object closes the file.
PairFileWriter::PairFileWriter(PairFileWriter&& other) noexcept
    : file_(other.file_),
      buffer_(std::move(other.buffer_)),
      name_(std::move(other.name_)),
      line_(std::move(other.line_)) {
  other.file_ = nullptr;
}

PairFileWriter& PairFileWriter::operator=(PairFileWriter&& other) noexcept {
  if (this != &other) {
    // Closing flushes through the old buffer, so it has to happen before the next lines replace
    // that buffer.
    if (file_) std::fclose(file_);
    file_ = other.file_;
    buffer_ = std::move(other.buffer_);
    name_ = std::move(other.name_);
    line_ = std::move(other.line_);
    other.file_ = nullptr;
  }
  return *this;
}

PairFileWriter::~PairFileWriter() {
  // A failure here goes unreported, as a destructor should not throw.
  if (file_) std::fclose(file_);
}

// Needs an open file, so not after Close or on a moved-from writer. Success may only mean that the
// line reached the buffer.
void PairFileWriter::Write(double a, double b) {
  line_.clear();
  AppendNumberItem(line_, a);
  AppendNumberItem(line_, b);
  line_ += "\r\n";
  if (std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size()) {
    throw Error(Error::Kind::File, "cannot write " + ShownText(name_) + ": " + OsCause(errno));
  }
}

void PairFileWriter::Close() {
  if (!file_) return;
  // The flush forces out what is still buffered, and ferror also catches a failure from an earlier
  // write.
  const bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  // Saved because fclose may overwrite errno before the message is built.
  const int err = errno;
  const bool closed = std::fclose(file_) == 0;
  // Cleared before the throw below, so the destructor does not close the stream twice and a second
  // Close does nothing.
  file_ = nullptr;
  buffer_.reset();
  if (!ok || !closed) {
    throw Error(Error::Kind::File,
                "cannot write " + ShownText(name_) + ": " + OsCause(ok ? errno : err));
  }
}

// A file of blank lines alone gives an empty result, not an error, so callers that need data must
// check the size.
std::vector<std::pair<double, double>> ReadPairFile(const fs::path& path) {
  const std::string whole = ReadWholeFile(path);
  const std::string_view contents = SkipByteOrderMark(whole);
  const std::string name = ShownPath(path);
  std::vector<std::pair<double, double>> pairs;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < contents.size()) {
    size_t eol = contents.find('\n', pos);
    if (eol == std::string_view::npos) eol = contents.size();
    std::string_view line(contents.data() + pos, eol - pos);
    pos = eol + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      // A blank line is tolerated only at the end of the file.
      if (contents.find_first_not_of(" \t\r\n", pos) == std::string_view::npos) break;
      throw Error(Error::Kind::File, name + ", line " + std::to_string(lineNo) + ": empty line");
    }
    const size_t comma = line.find(',');
    std::optional<double> a, b;
    if (comma != std::string_view::npos) {
      a = ParseNumber(line.substr(0, comma));
      b = ParseNumber(line.substr(comma + 1));
    }
    if (!a || !b) {
      throw Error(Error::Kind::File, name + ", line " + std::to_string(lineNo) +
                                         ": expected two numbers separated by a comma, found \"" +
                                         ShownText(line, 60) + "\"");
    }
    pairs.emplace_back(*a, *b);
  }
  return pairs;
}

}  // namespace osc
