// MD5 and SHA-256: the published vectors, and OpenSSL on inputs fed in random pieces. Every
// SHA-256 kernel the processor runs (the portable one always) goes through the same cases.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "libvesk/src/crypto/md5.h"
#include "libvesk/src/crypto/sha256.h"
#include "tests/vesk_crypto/openssl_rsa.h"

namespace vesk::test {
namespace {

// High half of the byte first, in lower case like the expected digests: 0x0c becomes "0c", with
// the leading zero kept.
std::string Hex(const uint8_t* bytes, size_t len) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < len; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

template <typename Hash>
std::string HashText(const std::string& text) {
  // Uses the one-call interface, so the hash type picks its own block function; Sha256Text is the
  // way to name one.
  uint8_t digest[Hash::kDigestSize];
  Hash::Digest(reinterpret_cast<const uint8_t*>(text.data()), text.size(), digest);
  return Hex(digest, sizeof(digest));
}

// Feeds the input in random pieces (empty ones included).
template <typename Hash>
Bytes HashInPieces(const Bytes& data, std::mt19937& rng) {
  Hash hash;
  hash.Start();
  size_t at = 0;
  while (at < data.size()) {
    // The remainder `% 150` gives 0 to 149, and the minimum cuts the last piece to what is left:
    // 200 bytes may go in as 149, 0 and 51. An empty piece leaves `at` alone and the loop draws
    // again. Empty data skips the loop, so the digest is then taken without an Add.
    const size_t piece = std::min(data.size() - at, size_t(rng() % 150));
    hash.Add(data.data() + at, piece);
    at += piece;
  }
  Bytes digest(Hash::kDigestSize);
  hash.Finish(digest.data());
  return digest;
}

// The digest is lower-case hex; it is compared by content, since the other side is a std::string.
struct Vector {
  std::string input;
  const char* digest;
};

TEST(Md5, MatchesTheRfc1321TestSuite) {
  const Vector vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Vector& v : vectors) EXPECT_EQ(HashText<Md5>(v.input), v.digest) << v.input;
}

// The name serves the failure messages; the function pointer is handed to the Sha256 constructor.
struct Sha256Kernel {
  const char* name;
  Sha256Blocks blocks;
};

// The kernels this processor can run.
std::vector<Sha256Kernel> Sha256Kernels() {
  std::vector<Sha256Kernel> kernels = {{"portable", &Sha256BlocksPortable}};
  // Added only after detection, as running it on a processor without the instructions would stop
  // the whole test program.
  if (Sha256ShaNiAvailable()) kernels.push_back({"SHA extensions", &Sha256BlocksShaNi});
  return kernels;
}

std::string Sha256Text(Sha256Blocks kernel, const std::string& text) {
  // No Start is needed here: a newly constructed object already accepts input.
  Sha256 sha(kernel);
  sha.Add(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  uint8_t digest[Sha256::kDigestSize];
  sha.Finish(digest);
  return Hex(digest, sizeof(digest));
}

TEST(Sha256, MatchesTheFips180Examples) {
  const Vector vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // First the kernel the class selects by itself, then, in the loop below, each one by name.
  // Messages show 20 characters at most, because one input is a million letters long.
  for (const Vector& v : vectors) EXPECT_EQ(HashText<Sha256>(v.input), v.digest) << v.input.substr(0, 20);
  for (const Sha256Kernel& kernel : Sha256Kernels()) {
    for (const Vector& v : vectors) {
      EXPECT_EQ(Sha256Text(kernel.blocks, v.input), v.digest) << kernel.name << " " << v.input.substr(0, 20);
    }
  }
}

TEST(Sha256, EveryKernelMatchesOpenSslOnPiecewiseInput) {
  std::mt19937 rng(20261215);
  for (const Sha256Kernel& kernel : Sha256Kernels()) {
    // Blocks are 64 bytes, and padding needs at least 9: one marker byte and an 8-byte length. So
    // 55 bytes still fit one block (55 + 9 = 64) while 56 need a second; 119 and 120 are the same
    // edge one block later.
    for (size_t len : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 191, 192, 1000, 4099}) {
      const Bytes data = RandomBytes(len);
      Sha256 sha(kernel.blocks);
      size_t at = 0;
      while (at < data.size()) {
        // Pieces reach 299 bytes, so a single Add can span several whole blocks as well as parts
        // of them.
        const size_t piece = std::min(data.size() - at, size_t(rng() % 300));
        sha.Add(data.data() + at, piece);
        at += piece;
      }
      Bytes digest(Sha256::kDigestSize);
      sha.Finish(digest.data());
      EXPECT_EQ(digest, Sha256Digest(data)) << kernel.name << " " << len;
    }
  }
}

TEST(Hashes, PiecewiseInputMatchesOpenSsl) {
  std::mt19937 rng(20240601);
  // Lengths around the block and padding boundaries, and a long one.
  for (size_t len : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 4099}) {
    const Bytes data = RandomBytes(len);
    // The generator runs on between the two calls, so the same data is cut at different places for
    // MD5 and SHA-256.
    EXPECT_EQ(HashInPieces<Md5>(data, rng), Md5Digest(data)) << len;
    EXPECT_EQ(HashInPieces<Sha256>(data, rng), Sha256Digest(data)) << len;
  }
}

TEST(Hashes, StartBeginsANewMessageAfterFinish) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  Md5 md5;
  uint8_t digest[Md5::kDigestSize];
  // A different message is finished first. Were any of its state or length to survive Start, the
  // second digest would not equal the known one for "abc".
  md5.Add(abc, 1);
  md5.Finish(digest);
  md5.Start();
  md5.Add(abc, 3);
  md5.Finish(digest);
  EXPECT_EQ(Hex(digest, sizeof(digest)), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace vesk::test
