/*
 * Builds and parses the padded blocks that surround the raw RSA operations. Signing and encryption
 * lay out header, padding, zero separator and data in a stack buffer, then hand it to the RSA
 * call; recovery and decryption run the RSA call first and look for the separator in its result.
 * One template per operation serves both raw and prepared keys, with BitsOf hiding where the size
 * is kept.
 */
#include "libvesk/src/crypto/pkcs1.h"

#include <cstring>

#include "libvesk/src/crypto/wipe.h"

namespace vesk {
namespace {

constexpr uint8_t kSignatureType = 1;
constexpr uint8_t kEncryptionType = 2;
constexpr size_t kDataStartMin = 2 + kPkcs1MinPadding;  // the separator's earliest offset is 10

// The first test keeps k - 11 from wrapping below zero; a 64-byte modulus takes up to 53 data
// bytes.
bool DataFits(size_t k, size_t len) { return k >= kPkcs1Overhead && len <= k - kPkcs1Overhead; }

// Branch-free byte comparisons for the decryption path: 0xFF when true, 0 when false.
inline uint8_t ByteMaskZero(uint8_t x) { return uint8_t((unsigned(x) - 1) >> 8); }
// Equal bytes XOR to 0, and 0 - 1 borrows through the upper bits, so the shifted low byte is 0xFF;
// a XOR of 1 to 255 leaves 0 to 254, which the shift clears.
inline uint8_t ByteMaskEqual(uint8_t a, uint8_t b) { return ByteMaskZero(uint8_t(a ^ b)); }

// Where D starts in a type-2 block of k bytes, or 0 when the block is malformed. The scan reads
// every byte the same way whatever the padding holds, so its time does not tell the separator's
// place or which rule failed.
size_t Type2DataStart(const uint8_t* block, size_t k) {
  if (k < kPkcs1Overhead) return 0;
  uint8_t good = uint8_t(ByteMaskZero(block[0]) & ByteMaskEqual(block[1], kEncryptionType));
  uint8_t seen = 0;  // 0xFF once the first zero byte after the header has been passed
  size_t separator = 0;
  for (size_t i = 2; i < k; ++i) {
    // 0xFF at the first zero byte alone, so the OR below stores one index and later zeros inside D
    // do not change it.
    const uint8_t first = uint8_t(ByteMaskZero(block[i]) & ~seen);
    separator |= size_t(first) & i;  // i < 256 fits the mask's eight bits
    seen |= first;
  }
  // With no zero byte found, seen is still 0 and clears good.
  good &= seen;
  // Negation turns true into 0xFF and false into 0; a separator at 9 leaves seven padding bytes
  // and is refused.
  good &= uint8_t(-uint8_t(separator >= kDataStartMin));
  good &= uint8_t(-uint8_t(separator + 1 < k));  // D must not be empty
  // An accepted separator is at 10 or later, so a real start is at least 11 and 0 can stand for
  // failure.
  return good ? separator + 1 : 0;
}

uint32_t BitsOf(const RsaPublicKey& key) { return key.bits; }
uint32_t BitsOf(const PreparedPublicKey& key) { return key.key.bits; }
uint32_t BitsOf(const RsaPrivateKey& key) { return key.bits; }
uint32_t BitsOf(const PreparedPrivateKey& key) { return key.key.bits; }

template <typename PrivateKey>
ArithStatus SignBlock(const PrivateKey& key, const uint8_t* data, size_t len, uint8_t* out, size_t* outLen) {
  const size_t k = RsaModulusBytes(BitsOf(key));
  if (k > kRsaMaxModulusBytes || !DataFits(k, len)) return ArithStatus::LengthError;
  uint8_t block[kRsaMaxModulusBytes];
  // For k = 64 and 16 data bytes the separator is at 47: FF fills 2 to 46 and D takes 48 to 63.
  // DataFits keeps it at 10 or later, so the fill has at least eight bytes.
  const size_t separator = k - 1 - len;
  // A zero top byte keeps the block's number below a modulus that fills all k bytes, as the RSA
  // operation demands.
  block[0] = 0;
  block[1] = kSignatureType;
  std::memset(block + 2, 0xFF, separator - 2);
  block[separator] = 0;
  if (len > 0) std::memcpy(block + separator + 1, data, len);
  const ArithStatus status = RsaPrivateBlock(key, block, k, out, outLen);
  SecureWipe(block, sizeof(block));
  return status;
}

template <typename PublicKey>
ArithStatus VerifyRecover(const PublicKey& key, const uint8_t* sig, size_t len, uint8_t* out, size_t* outLen) {
  uint8_t block[kRsaMaxModulusBytes];
  size_t blockLen = 0;
  const ArithStatus status = RsaPublicBlock(key, sig, len, block, &blockLen);
  if (status != ArithStatus::Ok) return status;
  const size_t k = RsaModulusBytes(BitsOf(key));
  if (blockLen != k || k < kPkcs1Overhead || block[0] != 0 || block[1] != kSignatureType) {
    return ArithStatus::DataError;
  }
  size_t i = 2;
  while (i < k && block[i] == 0xFF) ++i;
  // The FF run must end in a zero byte, not in another value or at the block's end. An empty D
  // passes here, unlike in Decrypt, and gives length 0.
  if (i == k || block[i] != 0 || i < kDataStartMin) return ArithStatus::DataError;
  const size_t dataLen = k - i - 1;
  if (dataLen > 0) std::memcpy(out, block + i + 1, dataLen);
  *outLen = dataLen;
  return ArithStatus::Ok;
}

template <typename PublicKey>
ArithStatus Encrypt(const PublicKey& key, RandomGenerator& random, const uint8_t* data, size_t len, uint8_t* out,
                    size_t* outLen) {
  const size_t k = RsaModulusBytes(BitsOf(key));
  if (k > kRsaMaxModulusBytes || !DataFits(k, len)) return ArithStatus::LengthError;
  uint8_t block[kRsaMaxModulusBytes];
  WipeOnExit<uint8_t[kRsaMaxModulusBytes]> wipe(block);
  const size_t separator = k - 1 - len;
  block[0] = 0;
  block[1] = kEncryptionType;
  // Padding bytes are drawn one by one; a zero byte is dropped and another one drawn.
  for (size_t i = 2; i < separator; ++i) {
    do {
      // An unseeded generator fails on the first byte, before out is touched.
      if (!random.Generate(&block[i], 1)) return ArithStatus::NeedsSeeding;
    } while (block[i] == 0);
  }
  block[separator] = 0;
  if (len > 0) std::memcpy(block + separator + 1, data, len);
  const ArithStatus status = RsaPublicBlock(key, block, k, out, outLen);
  // The public operation's frames held the block (a session key, say) as numbers.
  BurnStack();
  return status;
}

template <typename PrivateKey>
ArithStatus Decrypt(const PrivateKey& key, const uint8_t* data, size_t len, uint8_t* out, size_t* outLen) {
  uint8_t block[kRsaMaxModulusBytes];
  WipeOnExit<uint8_t[kRsaMaxModulusBytes]> wipe(block);
  size_t blockLen = 0;
  const ArithStatus status = RsaPrivateBlock(key, data, len, block, &blockLen);
  if (status != ArithStatus::Ok) return status;
  const size_t start = Type2DataStart(block, blockLen);
  // Returns before out or outLen is written.
  if (start == 0) return ArithStatus::DataError;
  std::memcpy(out, block + start, blockLen - start);
  *outLen = blockLen - start;
  return ArithStatus::Ok;
}

}  // namespace

ArithStatus Pkcs1VerifyRecover(const RsaPublicKey& key, const uint8_t* sig, size_t len, uint8_t* out, size_t* outLen) {
  return VerifyRecover(key, sig, len, out, outLen);
}

ArithStatus Pkcs1VerifyRecover(const PreparedPublicKey& key, const uint8_t* sig, size_t len, uint8_t* out,
                               size_t* outLen) {
  return VerifyRecover(key, sig, len, out, outLen);
}

ArithStatus Pkcs1Encrypt(const RsaPublicKey& key, RandomGenerator& random, const uint8_t* data, size_t len,
                         uint8_t* out, size_t* outLen) {
  return Encrypt(key, random, data, len, out, outLen);
}

ArithStatus Pkcs1Encrypt(const PreparedPublicKey& key, RandomGenerator& random, const uint8_t* data, size_t len,
                         uint8_t* out, size_t* outLen) {
  return Encrypt(key, random, data, len, out, outLen);
}

ArithStatus Pkcs1SignBlock(const RsaPrivateKey& key, const uint8_t* data, size_t len, uint8_t* out, size_t* outLen) {
  return SignBlock(key, data, len, out, outLen);
}

ArithStatus Pkcs1SignBlock(const PreparedPrivateKey& key, const uint8_t* data, size_t len, uint8_t* out,
                           size_t* outLen) {
  return SignBlock(key, data, len, out, outLen);
}

ArithStatus Pkcs1Decrypt(const RsaPrivateKey& key, const uint8_t* data, size_t len, uint8_t* out, size_t* outLen) {
  return Decrypt(key, data, len, out, outLen);
}

ArithStatus Pkcs1Decrypt(const PreparedPrivateKey& key, const uint8_t* data, size_t len, uint8_t* out, size_t* outLen) {
  return Decrypt(key, data, len, out, outLen);
}

}  // namespace vesk
