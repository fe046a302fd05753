/*
 * Reads and writes the bodies of RSA key packets: the public fields and, for a secret key tag,
 * four secret numbers closed by a checksum. The secret part starts with a protection byte,
 * followed by an encrypted random block when a passphrase is used. One cipher and one checksum run
 * through the whole secret part, so reader and writer must handle the numbers in the same order.
 * Bit counts and the checksum stay in clear; only the random block and the number bytes are
 * encrypted.
 */
#include "libvesk/src/format/key_packet.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/library_state.h"
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/crypto/idea_cfb.h"
#include "libvesk/src/crypto/md5.h"
#include "libvesk/src/format/packet_framing.h"

#include <cstring>

namespace vesk {

namespace {

constexpr uint8_t kUnprotected = 0;
constexpr uint8_t kProtectedIdeaCfb = 1;
constexpr size_t kRandomBlockSize = 8;

bool HasText(const char* text) { return text != nullptr && text[0] != '\0'; }

// IDEA in CFB keyed with MD5 of the passphrase's characters; inactive without a passphrase.
class PassphraseCipher {
 public:
  // Null and "" both count as no passphrase. The cipher is then never keyed, so callers must test
  // active() before using it.
  explicit PassphraseCipher(const char* passphrase) : active_(HasText(passphrase)) {
    if (!active_) return;
    uint8_t key[Md5::kDigestSize];
    Md5::Digest(reinterpret_cast<const uint8_t*>(passphrase), std::strlen(passphrase), key);
    cfb_.Start(key);
    // The digest is the cipher key itself, so it is not left on the stack.
    WipeObject(key);
  }

  bool active() const { return active_; }
  // Every protected field starts on a fresh feedback block.
  void ResyncAndEncrypt(uint8_t* data, size_t length) {
    cfb_.Resync();
    cfb_.Encrypt(data, length);
  }
  void ResyncAndDecrypt(uint8_t* data, size_t length) {
    cfb_.Resync();
    cfb_.Decrypt(data, length);
  }

 private:
  bool active_;
  IdeaCfb cfb_;  // wipes itself
};

// The 16-bit sum of the secret numbers in clear, their bit-count bytes included.
class SecretChecksum {
 public:
  void Add(const uint8_t* bytes, size_t length) {
    // The cast keeps the sum modulo 65536: 0xFFFF plus 2 gives 1.
    for (size_t i = 0; i < length; ++i) sum_ = static_cast<uint16_t>(sum_ + bytes[i]);
  }
  void AddBitCount(uint16_t bits) {
    // The count is added as its two stored bytes, not as one value: 1024 is 0x0400 and adds 4.
    const uint8_t bytes[2] = {static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
    Add(bytes, sizeof bytes);
  }
  uint16_t value() const { return sum_; }

 private:
  uint16_t sum_ = 0;
};

// Pairs a record array with its size, so that one loop can fill the four secret numbers.
struct NumberField {
  uint8_t* bytes;
  size_t size;
};

uint16_t ReadPublicNumber(BufferStream& body, uint8_t* field, size_t fieldSize) {
  const uint16_t bits = body.ReadUint16();
  // A count of 0 or above the largest modulus is refused before any of the number's bytes are
  // read.
  if (bits == 0 || bits > kMaxModulusBits) throw VeskError(CRYPT_ERR_LENGTH);
  ReadNumberInto(body, bits, field, fieldSize);
  return bits;
}

void ReadPublicPart(BufferStream& body, KeyRecord& record) {
  // The order of these reads is the stored layout and must match WritePublicPart.
  record.version = body.ReadByte();
  record.serial = body.ReadUint32();
  record.created = body.ReadUint32();
  record.check = body.ReadUint16();
  record.algorithm = body.ReadByte();
  // Checked before the numbers, whose layout is only known for RSA.
  if (record.algorithm != kAlgorithmRsa) throw VeskError(CRYPT_ERR_ALGORITHM);
  record.bits = ReadPublicNumber(body, record.n, sizeof record.n);
  ReadPublicNumber(body, record.e, sizeof record.e);
}

void ReadSecretNumber(BufferStream& body, const NumberField& field, PassphraseCipher& cipher,
                      SecretChecksum& checksum) {
  const uint16_t bits = body.ReadUint16();
  checksum.AddBitCount(bits);
  if (bits == 0) throw VeskError(CRYPT_ERR_LENGTH);
  ReadNumberInto(body, bits, field.bytes, field.size);
  const size_t length = NumberBytes(bits);
  // ReadNumberInto aligns the number to the end of the field. A count of 500 bits takes 63 bytes,
  // so in a 64-byte field the number starts at index 1.
  uint8_t* number = field.bytes + (field.size - length);
  if (cipher.active()) cipher.ResyncAndDecrypt(number, length);
  // Added after decryption, because the sum covers the bytes in clear.
  checksum.Add(number, length);
}

void ReadSecretPart(BufferStream& body, const char* passphrase, KeyRecord& record) {
  const uint8_t protection = body.ReadByte();
  if (protection != kProtectedIdeaCfb && protection != kUnprotected) {
    throw VeskError(CRYPT_ERR_ALGORITHM);
  }
  // An unprotected key opens whatever passphrase comes with it.
  PassphraseCipher cipher(protection == kProtectedIdeaCfb ? passphrase : nullptr);
  if (protection == kProtectedIdeaCfb) {
    // Fails early when a protected key comes without a passphrase, since the cipher has no key to
    // work with.
    if (!cipher.active()) throw VeskError(CRYPT_ERR_PASSPHRASE);
    uint8_t randomBlock[kRandomBlockSize];
    body.ReadBytes(randomBlock, sizeof randomBlock);
    // The decrypted block is thrown away. It still has to pass through the cipher, because CFB
    // takes its feedback from earlier ciphertext and the first number depends on it.
    cipher.ResyncAndDecrypt(randomBlock, sizeof randomBlock);
    WipeObject(randomBlock);
  }
  SecretChecksum checksum;
  // The numbers go straight into the record before the sum is checked, so a record must not be
  // used after this throws.
  for (const NumberField& field : {NumberField{record.d, sizeof record.d}, NumberField{record.p, sizeof record.p},
                                   NumberField{record.q, sizeof record.q}, NumberField{record.u, sizeof record.u}}) {
    ReadSecretNumber(body, field, cipher, checksum);
  }
  // A wrong passphrase decrypts to noise, which the sum catches.
  if (body.ReadUint16() != checksum.value()) throw VeskError(CRYPT_ERR_PASSPHRASE);
}

void WritePublicPart(BufferStream& body, const KeyRecord& record) {
  body.WriteByte(static_cast<uint8_t>(record.version));
  body.WriteUint32(record.serial);
  body.WriteUint32(record.created);
  body.WriteUint16(record.check);
  body.WriteByte(static_cast<uint8_t>(record.algorithm));
  // The bit count is worked out afresh from the bytes, so record.bits is not consulted; the reader
  // sets it from the stored count.
  WriteNumber(body, record.n, sizeof record.n);
  WriteNumber(body, record.e, sizeof record.e);
}

// Fixes the byte order whatever the platform: 0x01020304 is stored as 04 03 02 01.
void PutLittleEndian32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The caller's random block, or serial and time when it gave fewer than eight bytes.
void FillRandomBlock(uint8_t (&block)[kRandomBlockSize], const KeyRecord& record, const uint8_t* randomBlock,
                     size_t randomLength) {
  // Of a longer block only the first eight bytes are used; a shorter one is ignored entirely.
  if (randomBlock != nullptr && randomLength >= kRandomBlockSize) {
    std::memcpy(block, randomBlock, kRandomBlockSize);
    return;
  }
  PutLittleEndian32(block, record.serial);
  PutLittleEndian32(block + 4, Library().now());
}

void WriteSecretNumber(BufferStream& body, const uint8_t* field, size_t fieldSize, PassphraseCipher& cipher,
                       SecretChecksum& checksum) {
  const uint16_t bits = NumberBitCount(field, fieldSize);
  body.WriteUint16(bits);
  checksum.AddBitCount(bits);
  const size_t length = NumberBytes(bits);
  // Encryption works in place, so it runs on a copy and the caller's record keeps its clear
  // number. The significant bytes must fit kModulusBytes.
  uint8_t number[kModulusBytes];
  std::memcpy(number, field + (fieldSize - length), length);
  // Must come before the encryption, as the reader sums the decrypted bytes.
  checksum.Add(number, length);
  if (cipher.active()) cipher.ResyncAndEncrypt(number, length);
  body.WriteBytes(number, length);
  WipeObject(number);
}

void WriteSecretPart(BufferStream& body, const KeyRecord& record, const char* passphrase, const uint8_t* randomBlock,
                     size_t randomLength) {
  PassphraseCipher cipher(passphrase);
  // The passphrase alone decides the protection byte, which tells the reader whether a random
  // block follows.
  body.WriteByte(cipher.active() ? kProtectedIdeaCfb : kUnprotected);
  if (cipher.active()) {
    uint8_t block[kRandomBlockSize];
    FillRandomBlock(block, record, randomBlock, randomLength);
    cipher.ResyncAndEncrypt(block, sizeof block);
    body.WriteBytes(block, sizeof block);
    WipeObject(block);
  }
  SecretChecksum checksum;
  WriteSecretNumber(body, record.d, sizeof record.d, cipher, checksum);
  WriteSecretNumber(body, record.p, sizeof record.p, cipher, checksum);
  WriteSecretNumber(body, record.q, sizeof record.q, cipher, checksum);
  WriteSecretNumber(body, record.u, sizeof record.u, cipher, checksum);
  body.WriteUint16(checksum.value());
}

}  // namespace

void ReadKeyPacketBody(BufferStream& body, uint16_t tag, const char* passphrase, KeyRecord& record) {
  ReadPublicPart(body, record);
  if (tag == kTagSecretKey) ReadSecretPart(body, passphrase, record);
  // Set last, so the tag changes only after the whole body has been read and the checksum has
  // matched.
  record.tag = tag;
}

void WriteKeyPacketBody(BufferStream& body, const KeyRecord& record, const char* passphrase, const uint8_t* randomBlock,
                        size_t randomLength) {
  WritePublicPart(body, record);
  // With another tag only the public part is written, even if the record holds secret numbers.
  if (record.tag == kTagSecretKey) {
    WriteSecretPart(body, record, passphrase, randomBlock, randomLength);
  }
}

}  // namespace vesk
