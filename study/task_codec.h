// Task rows and record descriptions as bytes, to send between the ranks of a
// distributed run and to keep in part files: doubles bit for bit (the ranks
// of one job share the byte order and the double format), counts and small
// integers as 64-bit values, texts with their length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "study/study.h"
#include "study/study_task.h"

namespace osc {

// Appends values to a byte string.
class ByteWriter {
 public:
  void Double(double v);
  void Int(std::int64_t v);
  void Text(std::string_view s);
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Reads them back; every read past the end or of a bad length throws
// osc::Error (Kind::File) with `what` in the message.
class ByteReader {
 public:
  ByteReader(std::string_view bytes, std::string what) : bytes_(bytes), what_(std::move(what)) {}
  double Double();
  std::int64_t Int();
  std::string Text();
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  void Need(std::size_t n);
  std::string_view bytes_;
  std::size_t pos_ = 0;
  std::string what_;
};

std::string EncodeTaskRows(const TaskRows& rows);
TaskRows DecodeTaskRows(std::string_view bytes, const std::string& what);

std::string EncodeRecordInfo(const RecordInfo& info);
RecordInfo DecodeRecordInfo(std::string_view bytes, const std::string& what);

// Lower-case hexadecimal, two digits a byte, and back (throws on a bad digit).
std::string ToHex(std::string_view bytes);
std::string FromHex(std::string_view hex, const std::string& what);

}  // namespace osc
