/*
 * Makes and checks signatures over data, an optional user ID and a short trailer. MakeSignature
 * fills a SignatureRecord, has the engine sign the encoded digest and armors the record's packets.
 * CheckSignature takes a record, read from an armored block or handed in, rebuilds the digest and
 * asks the engine to verify it. Both sides share DigestSigned, so changing the order of hashing
 * there would stop existing signatures from matching.
 */
#include "libvesk/src/sign/signature.h"

#include "libvesk/src/core/api_guard.h"
#include "libvesk/src/core/library_state.h"
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/format/packet_reader.h"
#include "libvesk/src/format/packet_writer.h"
#include "libvesk/src/format/radix64.h"
#include "libvesk/src/sign/encoded_digest.h"

#include <cstring>

namespace vesk {

namespace {

uint16_t PacketHashAlgorithm(int hashChoice) {
  switch (hashChoice) {
    case CRYPT_HASH_MD5: return kHashMd5;
    case CRYPT_HASH_SHA256: return kHashSha256;
    default: throw VeskError(CRYPT_ERR_ALGORITHM);
  }
}

void PutBigEndian32(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

// Layout: class in byte 0, signer serial in bytes 1 to 4, creation time in bytes 5 to 8, high byte
// first. The trailer is hashed, so those three fields must be set before this runs.
void FillTrailer(SignatureRecord& record) {
  record.trailer[0] = static_cast<uint8_t>(record.signatureClass);
  PutBigEndian32(record.trailer + 1, record.signerSerial);
  PutBigEndian32(record.trailer + 5, record.created);
  record.trailerLength = kLibraryTrailerLength;
}

// Digest over the data, the user ID when given (certifications) and the trailer.
void DigestSigned(const uint8_t* data, size_t length, const char* userId, const SignatureRecord& record,
                  EncodedDigest& encoded) {
  // The algorithm comes from the record: Sign sets it from the request, while Check uses what the
  // block or the caller's record says.
  SignatureHash hash(record.hashAlgorithm);
  hash.Add(data, length);
  if (userId != nullptr) hash.Add(reinterpret_cast<const uint8_t*>(userId), std::strlen(userId));
  hash.Add(record.trailer, record.trailerLength);
  hash.Finish(encoded);
}

uint16_t BitLength(const uint8_t* bigEndian, size_t length) {
  size_t first = 0;
  while (first < length && bigEndian[first] == 0) ++first;
  // All zeros give 0, and returning here keeps the loop below from reading past the end. Otherwise
  // leading zero bits do not count: 00 01 80 has first = 1 and top = 1, so (3 - 1 - 1) * 8 + 1 =
  // 9.
  if (first == length) return 0;
  int top = 8;
  while ((bigEndian[first] & (1u << (top - 1))) == 0) --top;
  return static_cast<uint16_t>((length - first - 1) * 8 + static_cast<size_t>(top));
}

int ArmorSignature(const SignatureRecord& record, char* output, int outputSize) {
  WipedBuffer packets(kSignatureWorkingSpace);
  const size_t length = WriteSignaturePackets(packets.data(), packets.size(), record);
  const int written = Armor(packets.data(), length, output, static_cast<size_t>(outputSize));
  return written < 0 ? CRYPT_ERR_ENCODE : written;
}

int Sign(const SignRequest& request) {
  if (request.engine->sign == nullptr) return CRYPT_ERR_UNSUPPORTED;
  SignatureRecord local{};
  SignatureRecord& record = request.record != nullptr ? *request.record : local;
  // Cleared first, so that nothing from an earlier use of the caller's record reaches the digest
  // or the packets.
  record = SignatureRecord{};
  record.version = 3;
  record.signatureClass = request.userId != nullptr ? kClassKeyCertification : kClassDocument;
  record.signerSerial = request.key->serial;
  std::memcpy(record.signerName, request.key->name, sizeof record.signerName);
  // The copy may have filled the whole field, so the last byte is forced to zero.
  record.signerName[sizeof record.signerName - 1] = '\0';
  record.created = Library().now();
  FillTrailer(record);
  record.publicKeyAlgorithm = kAlgorithmRsa;
  record.hashAlgorithm = PacketHashAlgorithm(request.hashChoice);

  EncodedDigest encoded;
  DigestSigned(request.data, request.length, request.userId, record, encoded);
  std::memcpy(record.quickCheck, encoded.digest(), sizeof record.quickCheck);
  const int signed_ =
      request.engine->sign(encoded.bytes, encoded.length, record.value, sizeof record.value, *request.key);
  // Wiped before the result is examined, so the failing path clears it too.
  WipeObject(encoded);
  if (signed_ < 0) return signed_;
  record.bits = BitLength(record.value, sizeof record.value);

  if (request.output == nullptr || request.outputSize <= 0) return 0;
  return ArmorSignature(record, request.output, request.outputSize);
}

int Check(const CheckRequest& request) {
  if (request.engine->verify == nullptr) return CRYPT_ERR_UNSUPPORTED;
  SignatureRecord local{};
  SignatureRecord& record = request.record != nullptr ? *request.record : local;
  if (request.block != nullptr && request.blockLength > 0) {
    ReadSignatureBlock(request.block, static_cast<size_t>(request.blockLength), record);
  }
  EncodedDigest encoded;
  DigestSigned(request.data, request.length, request.userId, record, encoded);
  // The stored digest bytes can reject a mismatch without the public-key operation; a match here
  // proves nothing yet, and the engine decides.
  if (std::memcmp(record.quickCheck, encoded.digest(), sizeof record.quickCheck) != 0) {
    return CRYPT_ERR_BAD_SIGNATURE;
  }
  return request.engine->verify(record.value, sizeof record.value, encoded.bytes, encoded.length, *request.key);
}

}  // namespace

void ReadSignatureBlock(const char* block, size_t length, SignatureRecord& record) {
  WipedBuffer packets(kSignatureWorkingSpace);
  const int decoded = Unarmor(block, length, packets.data(), packets.size());
  // Throws instead of returning a code, so a caller outside Guarded must expect VeskError.
  if (decoded < 0) throw VeskError(CRYPT_ERR_DECODE);
  PacketReadTargets targets;
  targets.signature = &record;
  ReadPackets(packets.data(), static_cast<size_t>(decoded), targets);
}

int MakeSignature(const SignRequest& request) {
  return Guarded([&] {
    RequireArguments(request.key, request.engine);
    RequireData(request.data, request.length);
    return Sign(request);
  });
}

int CheckSignature(const CheckRequest& request) {
  return Guarded([&] {
    RequireArguments(request.key, request.engine);
    RequireData(request.data, request.length);
    return Check(request);
  });
}

}  // namespace vesk
