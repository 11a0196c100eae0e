// SHA-256 digests (FIPS 180-4), to record which record files a result came from.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace osc {

// Incremental digest: Update with the bytes in order, then Finish once.
class Sha256 {
 public:
  Sha256();
  void Update(std::string_view bytes);
  // The digest as 64 lower-case hexadecimal digits.
  std::string FinishHex();

 private:
  void Block(const unsigned char* p);
  std::array<std::uint32_t, 8> h_;
  std::array<unsigned char, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t totalBytes_ = 0;
};

// The digest of `bytes` in hexadecimal.
std::string Sha256Hex(std::string_view bytes);

// The digest of a file's bytes in hexadecimal. Throws osc::Error (Kind::File)
// naming the file when it cannot be opened or read.
std::string Sha256File(const std::filesystem::path& path);

}  // namespace osc
