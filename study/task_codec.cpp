/*
 * Packs task rows and record descriptions into flat byte strings, unpacks them again, and converts
 * bytes to and from hexadecimal text. The layout holds no field names or tags, so an encoder and
 * its decoder must visit the fields in the same order, and a change to one needs the same change
 * in the other. The reader moves a single position forward and checks the remaining length before
 * it takes a value. An optional last section is recognised only by bytes being left over, and the
 * decoders refuse whatever remains after it.
 */
#include "study/task_codec.h"

#include <algorithm>
#include <cstring>

#include "model/error.h"

namespace osc {

void ByteWriter::Double(double v) {
  char b[sizeof v];
  // Copying the object's bytes keeps every bit, so signed zeros and NaNs come back as they were.
  std::memcpy(b, &v, sizeof v);
  bytes_.append(b, sizeof v);
}

void ByteWriter::Int(std::int64_t v) {
  char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  bytes_.append(b, sizeof v);
}

void ByteWriter::Text(std::string_view s) {
  // The length goes first and counts bytes, so a text may hold any character, zero bytes included:
  // "abc" takes 8 + 3 = 11 bytes.
  Int(static_cast<std::int64_t>(s.size()));
  bytes_.append(s);
}

void ByteReader::Need(std::size_t n) {
  // pos_ never exceeds the size, so the subtraction cannot wrap; pos_ + n could, for a huge n
  // taken from a damaged text length.
  if (bytes_.size() - pos_ < n) throw Error(Error::Kind::File, what_ + ": the data end too early");
}

double ByteReader::Double() {
  double v;
  Need(sizeof v);
  std::memcpy(&v, bytes_.data() + pos_, sizeof v);
  pos_ += sizeof v;
  return v;
}

std::int64_t ByteReader::Int() {
  std::int64_t v;
  Need(sizeof v);
  // After a text pos_ need not be a multiple of 8, so the value is copied out rather than read
  // through a cast pointer.
  std::memcpy(&v, bytes_.data() + pos_, sizeof v);
  pos_ += sizeof v;
  return v;
}

std::string ByteReader::Text() {
  const std::int64_t n = Int();
  // Tested before the cast, which would turn -1 into a huge length and report a wrong cause.
  if (n < 0) throw Error(Error::Kind::File, what_ + ": a text of negative length");
  Need(static_cast<std::size_t>(n));
  std::string s(bytes_.substr(pos_, static_cast<std::size_t>(n)));
  pos_ += static_cast<std::size_t>(n);
  return s;
}

namespace {

// Reads a count or an index. Only the sign is checked here; upper limits are left to the callers.
std::size_t Index(ByteReader& r, const std::string& what) {
  const std::int64_t v = r.Int();
  if (v < 0) throw Error(Error::Kind::File, what + ": a negative index");
  return static_cast<std::size_t>(v);
}

}  // namespace

// Layout: spectrum row count and rows, ductility row count and rows, then perhaps the RotD
// section. A spectrum row is 3 integers and 6 doubles, 72 bytes, so one such row alone with rotd 0
// gives 8 + 72 + 8 = 88 bytes.
std::string EncodeTaskRows(const TaskRows& rows) {
  ByteWriter w;
  w.Int(static_cast<std::int64_t>(rows.spectrum.size()));
  for (const SpectrumRow& s : rows.spectrum) {
    w.Int(static_cast<std::int64_t>(s.record));
    w.Int(static_cast<std::int64_t>(s.damping));
    w.Int(static_cast<std::int64_t>(s.period));
    for (double v : {s.sdMm, s.svMmS, s.saG, s.psvMmS, s.psaG, s.ductility}) w.Double(v);
  }
  w.Int(static_cast<std::int64_t>(rows.ductility.size()));
  for (const DuctilityRow& d : rows.ductility) {
    w.Int(static_cast<std::int64_t>(d.record));
    w.Int(static_cast<std::int64_t>(d.damping));
    w.Int(static_cast<std::int64_t>(d.target));
    w.Int(static_cast<std::int64_t>(d.period));
    for (double v : {d.eta, d.fyMn, d.cy, d.r, d.uyMm, d.umMm, d.mu, d.saG}) w.Double(v);
    w.Int(d.trials);
    w.Int(d.converged ? 1 : 0);
    w.Text(d.status);
  }
  // RotD rows carry their percentile's index in a section of its own, written
  // only when some row has one, so that other rows' bytes stay as they are.
  const bool rotd = std::any_of(rows.spectrum.begin(), rows.spectrum.end(),
                                [](const SpectrumRow& s) { return s.rotd != 0; });
  if (rotd) {
    // The count is repeated so that the decoder can check it; the indices follow in row order,
    // zeros included.
    w.Int(static_cast<std::int64_t>(rows.spectrum.size()));
    for (const SpectrumRow& s : rows.spectrum) w.Int(static_cast<std::int64_t>(s.rotd));
  }
  return w.bytes();
}

TaskRows DecodeTaskRows(std::string_view bytes, const std::string& what) {
  ByteReader r(bytes, what);
  TaskRows rows;
  const std::size_t ns = Index(r, what);
  // A row takes far more than one byte, so a count above the byte length must be wrong. This is a
  // coarse bound; a smaller excess runs into the reader's own end check.
  if (ns > bytes.size()) throw Error(Error::Kind::File, what + ": a bad row count");
  for (std::size_t i = 0; i < ns; ++i) {
    SpectrumRow s;
    s.record = Index(r, what);
    s.damping = Index(r, what);
    s.period = Index(r, what);
    // The pointers stand in the order of EncodeTaskRows' value list; swapping two would exchange
    // fields without any error.
    for (double* v : {&s.sdMm, &s.svMmS, &s.saG, &s.psvMmS, &s.psaG, &s.ductility}) *v = r.Double();
    rows.spectrum.push_back(s);
  }
  const std::size_t nd = Index(r, what);
  if (nd > bytes.size()) throw Error(Error::Kind::File, what + ": a bad row count");
  for (std::size_t i = 0; i < nd; ++i) {
    DuctilityRow d;
    d.record = Index(r, what);
    d.damping = Index(r, what);
    d.target = Index(r, what);
    d.period = Index(r, what);
    for (double* v : {&d.eta, &d.fyMn, &d.cy, &d.r, &d.uyMm, &d.umMm, &d.mu, &d.saG})
      *v = r.Double();
    d.trials = static_cast<int>(r.Int());
    d.converged = r.Int() != 0;
    d.status = r.Text();
    rows.ductility.push_back(std::move(d));
  }
  if (!r.AtEnd()) {
    // Indices are matched to rows by position alone, so the counts must agree.
    if (Index(r, what) != rows.spectrum.size())
      throw Error(Error::Kind::File, what + ": a bad count of RotD indices");
    for (SpectrumRow& s : rows.spectrum) s.rotd = Index(r, what);
  }
  if (!r.AtEnd()) throw Error(Error::Kind::File, what + ": bytes after the rows");
  return rows;
}

std::string EncodeRecordInfo(const RecordInfo& info) {
  ByteWriter w;
  w.Text(info.given);
  w.Text(info.path.string());
  w.Text(info.sha256);
  w.Double(info.scale);
  w.Int(static_cast<std::int64_t>(info.points));
  w.Double(info.dtS);
  w.Int(info.uniform ? 1 : 0);
  w.Double(info.durationS);
  w.Double(info.pgaG);
  // An empty path2 means one component, and then sha256Of2 and points2 are not written either.
  if (!info.path2.empty()) {  // a second component
    w.Text(info.path2.string());
    w.Text(info.sha256Of2);
    w.Int(static_cast<std::int64_t>(info.points2));
  }
  return w.bytes();
}

RecordInfo DecodeRecordInfo(std::string_view bytes, const std::string& what) {
  ByteReader r(bytes, what);
  RecordInfo info;
  info.given = r.Text();
  info.path = r.Text();
  info.sha256 = r.Text();
  info.scale = r.Double();
  info.points = Index(r, what);
  info.dtS = r.Double();
  info.uniform = r.Int() != 0;
  info.durationS = r.Double();
  info.pgaG = r.Double();
  // Bytes left here can only be the second component's three fields.
  if (!r.AtEnd()) {
    info.path2 = r.Text();
    info.sha256Of2 = r.Text();
    info.points2 = Index(r, what);
  }
  if (!r.AtEnd()) throw Error(Error::Kind::File, what + ": bytes after the record description");
  return info;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string h;
  h.reserve(bytes.size() * 2);
  // unsigned char keeps c >> 4 within 0 to 15; a negative char would index before kDigits. Byte
  // 175 gives 10 and 15, "af".
  for (unsigned char c : bytes) {
    h += kDigits[c >> 4];
    h += kDigits[c & 15];
  }
  return h;
}

std::string FromHex(std::string_view hex, const std::string& what) {
  // Accepts just what ToHex writes, so upper-case digits are refused.
  const auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw Error(Error::Kind::File,
                what + ": \"" + std::string(1, c) + "\" is not a hexadecimal digit");
  };
  // An even length also keeps hex[i + 1] in range in the loop below.
  if (hex.size() % 2)
    throw Error(Error::Kind::File, what + ": an odd number of hexadecimal digits");
  std::string b;
  b.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2)
    b += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  return b;
}

}  // namespace osc
