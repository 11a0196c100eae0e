/*
 * Checks one digest through three routes: a whole string, pieces fed to a running hash, and a
 * file's bytes. Published digests anchor the string route, which then serves as the reference for
 * the pieces.
 */
#include "study/sha256.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "error_message.h"
#include "model/error.h"
#include "temp_dir.h"

namespace osc {
namespace {

// The FIPS 180-2 / NIST example messages.
TEST(Sha256, StandardVectors) {
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // These 56 bytes leave no room in a 64-byte block for the marker byte and 8-byte length, so
  // padding spills into a second block.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Chunks that straddle the 64-byte blocks give the same digest as one piece.
TEST(Sha256, PiecesInAnySizes) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>(i * 7 + 3);
  // With 55 bytes the padding still just fits one block; 56 is the first size where it does not.
  for (size_t piece : {1u, 13u, 55u, 56u, 63u, 64u, 65u, 200u}) {
    Sha256 s;
    for (size_t at = 0; at < text.size(); at += piece)
      s.Update(std::string_view(text).substr(at, piece));
    EXPECT_EQ(s.FinishHex(), Sha256Hex(text)) << piece;
  }
}

TEST(Sha256, FileDigestAndMissingFile) {
  const osctest::TempDir dir;
  const auto p = dir.Write("rec.DAT", "abc");
  EXPECT_EQ(Sha256File(p), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  osctest::ExpectErrorNaming([&] { Sha256File(dir.path() / "missing.DAT"); }, {"missing.DAT"},
                             Error::Kind::File);
}

}  // namespace
}  // namespace osc
