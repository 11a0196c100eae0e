// The line format shared by the input data file and the result files: one
// record per line ending in CR LF, items separated by a single comma, numbers
// with a period as decimal separator, text items in double quotes.
#pragma once

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/safe_file.h"

namespace osc {

// Appends one number to a line under construction, with the comma before it
// when the line already holds an item.
void AppendNumberItem(std::string& line, double value);
// Appends one quoted text item. The text must not contain a double quote.
void AppendTextItem(std::string& line, std::string_view text);

// One item as read back: a number's text or a quoted text without its quotes.
struct Item {
  std::string text;
  bool quoted = false;
  int line = 0;  // 1-based line number where the item stands
};

// Splits a file's contents into items separated by commas or line ends
// (LF or CR LF). Empty lines are skipped. Throws osc::Error naming `name` on an
// unterminated quote.
std::vector<Item> SplitItems(std::string_view contents, const std::string& name);

// Skips a UTF-8 byte-order mark at the start of a file's contents.
std::string_view SkipByteOrderMark(std::string_view contents);

// Writes a file of pairs line by line: created empty when opened, each line two
// numbers. Buffered (64 KiB); every failure throws osc::Error naming the file.
class PairFileWriter {
 public:
  PairFileWriter() = default;
  explicit PairFileWriter(const std::filesystem::path& path);
  PairFileWriter(PairFileWriter&& other) noexcept;
  PairFileWriter& operator=(PairFileWriter&& other) noexcept;
  PairFileWriter(const PairFileWriter&) = delete;
  PairFileWriter& operator=(const PairFileWriter&) = delete;
  ~PairFileWriter();

  void Write(double a, double b);
  // Flushes and closes; throws when the data could not be written.
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::string name_;
  std::string line_;
};

// Reads a file of lines holding exactly two numbers each. Throws osc::Error
// naming the file and the line when a line does not hold two numbers, or when
// the file is missing.
std::vector<std::pair<double, double>> ReadPairFile(const std::filesystem::path& path);

}  // namespace osc
