/*
 * Carries out RSA with the library's own arithmetic and offers it as the functions of one engine
 * row. Opening or generating a key hangs a prepared key object on the handle; signing, verifying,
 * encrypting, decrypting and exporting fetch it back through SecretKeyOf or PublicKeyOf, and
 * closing wipes and frees it. Encryption and Random draw on the one shared generator, so the row
 * has to be installed, which seeds it, before either is used. Except in Random, where 0 means
 * failure, failures come back as CRYPT_ERR codes.
 */
#include "libvesk/src/engine/software_engine.h"

#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/crypto/mont_kernel.h"
#include "libvesk/src/crypto/pkcs1.h"
#include "libvesk/src/crypto/rsa.h"
#include "libvesk/src/crypto/rsa_keygen.h"
#include "libvesk/src/crypto/rsa_keys.h"
#include "libvesk/src/engine/software_random.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace vesk {

namespace {

// Key objects hang off the handle as raw pointers (the handle is a C record); these own them
// until they are attached and wipe them when they are released.
template <typename Key>
struct WipingDelete {
  // The wipe has to come before the delete, while the memory still belongs to the object.
  // unique_ptr does not call its deleter for null, so the dereference needs no check.
  void operator()(Key* key) const {
    WipeObject(*key);
    delete key;
  }
};
template <typename Key>
using KeyObject = std::unique_ptr<Key, WipingDelete<Key>>;

template <typename Key>
KeyObject<Key> NewKeyObject() {
  return KeyObject<Key>(new Key{});
}

// The temporary takes ownership and dies at the end of its statement, which runs WipingDelete. A
// null key is a no-op, so closing twice does no harm. Key must be the type that was attached,
// because the cast cannot check it.
template <typename Key>
void ReleaseKeyObject(CryptKeyHandle& handle) {
  KeyObject<Key>(static_cast<Key*>(handle.key));
  handle.key = nullptr;
}

// Secret keys too, so that signing does not set up P and Q each time.
const PreparedPrivateKey* SecretKeyOf(const CryptKeyHandle& handle) {
  // The kind is the only thing that tells which type the pointer has, so it is tested before the
  // cast.
  if (handle.kind != CRYPT_KEY_SECRET || handle.key == nullptr) return nullptr;
  return static_cast<const PreparedPrivateKey*>(handle.key);
}

// Public keys are held prepared, so that verifying does not compute R^2 mod n each time.
const PreparedPublicKey* PublicKeyOf(const CryptKeyHandle& handle) {
  if (handle.kind != CRYPT_KEY_PUBLIC || handle.key == nullptr) return nullptr;
  return static_cast<const PreparedPublicKey*>(handle.key);
}

// Rounds up to whole bytes: 1024 bits give 128, and 508 bits give 515 / 8 = 64.
size_t BlockBytes(uint32_t bits) { return (bits + 7u) / 8u; }

// Zero bytes in front, the block in the last `length` bytes of the output.
void WriteRightAligned(const uint8_t* block, size_t length, uint8_t* output, size_t outputSize) {
  // The caller makes sure that length is at most outputSize; otherwise the subtraction would wrap
  // around. A 64-byte block in a 128-byte output gets 64 zeros in front.
  std::memset(output, 0, outputSize - length);
  std::memcpy(output + (outputSize - length), block, length);
}

// Moves the caller's own pointer and length. An input of nothing but zeros ends with length 0.
void SkipLeadingZeros(const uint8_t*& data, size_t& length) {
  while (length > 0 && *data == 0) {
    ++data;
    --length;
  }
}

bool IsAllZero(const uint8_t* bytes, size_t length) {
  return std::all_of(bytes, bytes + length, [](uint8_t b) { return b == 0; });
}

// A key opened from engine 0's (empty) store has no numbers; written out it could never be
// read back.
template <typename Key>
bool HasMaterial(const Key& key) {
  // Both tests count: an empty record may leave either the size or the modulus at zero.
  return key.bits != 0 && !IsAllZero(key.modulus, sizeof key.modulus);
}

// The name with its terminating zero into the caller's buffer; its length.
int KernelName(const ControlArguments& arguments) {
  auto* output = reinterpret_cast<char*>(arguments.values[0]);
  const intptr_t size = arguments.values[1];
  if (output == nullptr || size <= 0) return CRYPT_ERR_ARGS;
  const char* name = mp::MontKernelName(mp::ActiveMontKernel());
  const size_t length = std::strlen(name);
  // Equality fails too, because the terminating zero needs a byte: a name of 6 characters needs a
  // size of 7.
  if (length >= static_cast<size_t>(size)) return CRYPT_ERR_MEMORY;
  std::memcpy(output, name, length + 1);
  return static_cast<int>(length);
}

// The values are integers that carry addresses: for the key size, values[0] points to the handle.
// A kernel name request with fewer than two values falls through to the next test and ends as
// unsupported.
int Control(int code, const ControlArguments& arguments) {
  if (code == CRYPT_CTRL_KERNEL_NAME && arguments.count >= 2) return KernelName(arguments);
  if (code != CRYPT_CTRL_KEY_BITS || arguments.count < 1) return CRYPT_ERR_UNSUPPORTED;
  const auto* handle = reinterpret_cast<const CryptKeyHandle*>(arguments.values[0]);
  if (handle == nullptr) return CRYPT_ERR_UNSUPPORTED;
  if (const PreparedPrivateKey* key = SecretKeyOf(*handle)) return static_cast<int>(key->key.bits);
  if (const PreparedPublicKey* key = PublicKeyOf(*handle)) return static_cast<int>(key->key.bits);
  return CRYPT_ERR_UNSUPPORTED;
}

int OpenSecret(const KeyRecord& record, CryptKeyHandle& handle) {
  auto prepared = NewKeyObject<PreparedPrivateKey>();
  RsaPrivateKey* const key = &prepared->key;
  key->bits = record.bits;
  std::memcpy(key->modulus, record.n, sizeof key->modulus);
  std::memcpy(key->publicExponent, record.e, sizeof key->publicExponent);
  std::memcpy(key->exponent, record.d, sizeof key->exponent);
  // The record keeps the smaller prime in p; the key wants the larger one first.
  std::memcpy(key->prime[0], record.q, sizeof key->prime[0]);
  std::memcpy(key->prime[1], record.p, sizeof key->prime[1]);
  // The record's u is wider than the coefficient and right-aligned, so the number sits in its last
  // bytes.
  std::memcpy(key->coefficient, record.u + (sizeof record.u - sizeof key->coefficient), sizeof key->coefficient);
  // Taken before release(), which leaves the smart pointer empty.
  PreparedPrivateKey& attached = *prepared;
  // Attached ahead of the checks, so even when they fail the handle owns the object until
  // CloseSecret releases it.
  handle.key = prepared.release();
  // A store lookup hands over an empty record: the handle then holds a key without material.
  if (IsAllZero(record.n, sizeof record.n)) return CRYPT_OK;
  // The coefficient is not covered by anything a reader could check (the file's checksum is
  // in clear), so it is computed again from the primes rather than trusted.
  if (!CompletePrivateKey(attached.key) || !ComputeCoefficient(attached.key)) return CRYPT_ERR_KEY_UNUSABLE;
  // Reached only once completion and coefficient have succeeded; a handle on an empty record stays
  // unprepared.
  PreparePrivateKey(attached);
  return CRYPT_OK;
}

int CloseSecret(CryptKeyHandle& handle) {
  ReleaseKeyObject<PreparedPrivateKey>(handle);
  return CRYPT_OK;
}

// An empty record is accepted here as well; HasMaterial later keeps such a key from being
// exported.
int OpenPublic(const KeyRecord& record, CryptKeyHandle& handle) {
  auto key = NewKeyObject<PreparedPublicKey>();
  key->key.bits = record.bits;
  std::memcpy(key->key.modulus, record.n, sizeof key->key.modulus);
  std::memcpy(key->key.exponent, record.e, sizeof key->key.exponent);
  PreparePublicKey(*key);
  handle.key = key.release();
  return CRYPT_OK;
}

int ClosePublic(CryptKeyHandle& handle) {
  ReleaseKeyObject<PreparedPublicKey>(handle);
  return CRYPT_OK;
}

int Sign(const uint8_t* digest, size_t digestLength, uint8_t* output, size_t outputSize, const CryptKeyHandle& handle) {
  const PreparedPrivateKey* key = SecretKeyOf(handle);
  if (key == nullptr) return CRYPT_ERR_KEY_UNUSABLE;
  const size_t k = BlockBytes(key->key.bits);
  // Checked before any arithmetic, because WriteRightAligned relies on it.
  if (outputSize < k) return CRYPT_ERR_LENGTH;
  uint8_t block[kModulusBytes];
  size_t blockLength = sizeof block;
  const ArithStatus status = Pkcs1SignBlock(*key, digest, digestLength, block, &blockLength);
  // Exactly k bytes are copied out below, so a shorter result would carry uninitialised stack
  // bytes along.
  if (status != ArithStatus::Ok || blockLength != k) return CRYPT_ERR_SIGN;
  WriteRightAligned(block, k, output, outputSize);
  return CRYPT_OK;
}

// Recovers the signed content with the public key and compares it with what the caller expects.
int Verify(const uint8_t* signature, size_t signatureLength, const uint8_t* expected, size_t expectedLength,
           const CryptKeyHandle& handle) {
  const PreparedPublicKey* key = PublicKeyOf(handle);
  if (key == nullptr) return CRYPT_ERR_KEY_UNUSABLE;
  // Sign puts zeros in front when its output is wider than the block; they are dropped here before
  // the number is used.
  SkipLeadingZeros(signature, signatureLength);
  SkipLeadingZeros(expected, expectedLength);
  uint8_t recovered[kModulusBytes];
  size_t recoveredLength = sizeof recovered;
  const ArithStatus status = Pkcs1VerifyRecover(*key, signature, signatureLength, recovered, &recoveredLength);
  // The lengths are compared first, so memcmp stays within the valid bytes of both buffers.
  if (status != ArithStatus::Ok || recoveredLength != expectedLength ||
      std::memcmp(recovered, expected, expectedLength) != 0) {
    return CRYPT_ERR_BAD_SIGNATURE;
  }
  return CRYPT_OK;
}

// Mirrors OpenSecret, including the swap of the primes: prime[1] goes back to p and prime[0] to q.
int ExportSecret(KeyRecord& record, const CryptKeyHandle& handle) {
  const PreparedPrivateKey* prepared = SecretKeyOf(handle);
  if (prepared == nullptr || !HasMaterial(prepared->key)) return CRYPT_ERR_KEY_UNUSABLE;
  const RsaPrivateKey* key = &prepared->key;
  record.bits = static_cast<uint16_t>(key->bits);
  std::memcpy(record.n, key->modulus, sizeof record.n);
  std::memcpy(record.e, key->publicExponent, sizeof record.e);
  std::memcpy(record.d, key->exponent, sizeof record.d);
  std::memcpy(record.p, key->prime[1], sizeof record.p);
  std::memcpy(record.q, key->prime[0], sizeof record.q);
  // Clears the part of u in front of the coefficient, so that nothing the caller had there ends up
  // in the record.
  std::memset(record.u, 0, sizeof record.u - sizeof key->coefficient);
  std::memcpy(record.u + (sizeof record.u - sizeof key->coefficient), key->coefficient, sizeof key->coefficient);
  return CRYPT_OK;
}

// Fills only bits, n and e; the record's secret fields keep whatever the caller had in them.
int ExportPublic(KeyRecord& record, const CryptKeyHandle& handle) {
  const PreparedPublicKey* prepared = PublicKeyOf(handle);
  if (prepared == nullptr || !HasMaterial(prepared->key)) return CRYPT_ERR_KEY_UNUSABLE;
  const RsaPublicKey& key = prepared->key;
  record.bits = static_cast<uint16_t>(key.bits);
  std::memcpy(record.n, key.modulus, sizeof record.n);
  std::memcpy(record.e, key.exponent, sizeof record.e);
  return CRYPT_OK;
}

// Both handles are set at the very end, so a failure leaves them as they were and the unfinished
// objects are wiped. Only the key pointers are set; the lookups also depend on the kind, which is
// the caller's to set.
int Generate(CryptKeyHandle& secretHandle, CryptKeyHandle& publicHandle, int bits) {
  if (bits < kMinGeneratedBits || bits > kMaxModulusBits) return CRYPT_ERR_LENGTH;
  auto secretKey = NewKeyObject<PreparedPrivateKey>();
  auto publicKey = NewKeyObject<PreparedPublicKey>();
  if (!GenerateRsaKey(static_cast<uint32_t>(bits), secretKey->key)) return CRYPT_ERR_KEYGEN;
  PreparePrivateKey(*secretKey);
  publicKey->key.bits = secretKey->key.bits;
  std::memcpy(publicKey->key.modulus, secretKey->key.modulus, sizeof publicKey->key.modulus);
  std::memcpy(publicKey->key.exponent, secretKey->key.publicExponent, sizeof publicKey->key.exponent);
  PreparePublicKey(*publicKey);
  secretHandle.key = secretKey.release();
  publicHandle.key = publicKey.release();
  return CRYPT_OK;
}

// The count is returned as an int, hence the limit of INT_MAX.
int Random(uint8_t* buffer, size_t length) {
  if (length > static_cast<size_t>(INT_MAX)) return 0;
  return SoftwareRandom().Generate(buffer, length) ? static_cast<int>(length) : 0;
}

int PublicEncrypt(const uint8_t* data, size_t length, uint8_t* output, size_t outputSize,
                  const CryptKeyHandle& handle) {
  const PreparedPublicKey* key = PublicKeyOf(handle);
  if (key == nullptr) return CRYPT_ERR_KEY_UNUSABLE;
  const size_t k = BlockBytes(key->key.bits);
  // PKCS#1 v1.5 padding takes at least 11 bytes: 00 02, eight nonzero random bytes and a 00. With
  // k = 128 a message can have at most 117 bytes.
  if (length + 11 > k || outputSize < k) return CRYPT_ERR_LENGTH;
  uint8_t block[kModulusBytes];
  size_t blockLength = sizeof block;
  const ArithStatus status = Pkcs1Encrypt(*key, SoftwareRandom(), data, length, block, &blockLength);
  if (status != ArithStatus::Ok || blockLength != k) return CRYPT_ERR_ENCRYPT;
  WriteRightAligned(block, k, output, outputSize);
  return CRYPT_OK;
}

int PrivateDecrypt(const uint8_t* data, size_t length, uint8_t* output, size_t outputSize,
                   const CryptKeyHandle& handle) {
  const PreparedPrivateKey* key = SecretKeyOf(handle);
  if (key == nullptr) return CRYPT_ERR_KEY_UNUSABLE;
  // The plaintext lands here first, so the caller's output is written only once the length is
  // known to fit.
  WipedBuffer plain(kModulusBytes);
  size_t plainLength = plain.size();
  const ArithStatus status = Pkcs1Decrypt(*key, data, length, plain.data(), &plainLength);
  // An empty message counts as a failure, so a successful call returns a positive length. Unlike
  // the other outputs, the plaintext starts at the first byte of output.
  if (status != ArithStatus::Ok || plainLength == 0 || plainLength > outputSize) {
    return CRYPT_ERR_DECRYPT;
  }
  std::memcpy(output, plain.data(), plainLength);
  return static_cast<int>(plainLength);
}

}  // namespace

// Clearing the row first leaves the operations not assigned below, such as import_secret, at their
// defaults. Installing again restarts the shared generator.
void InstallSoftwareEngine(CryptEngine& row) {
  row = CryptEngine{};
  row.id = CRYPT_ENGINE_SOFTWARE;
  row.present = 1;
  row.control = Control;
  row.open_secret = OpenSecret;
  row.close_secret = CloseSecret;
  row.open_public = OpenPublic;
  row.close_public = ClosePublic;
  row.sign = Sign;
  row.verify = Verify;
  row.export_secret = ExportSecret;
  row.export_public = ExportPublic;
  row.generate = Generate;
  row.random = Random;
  row.public_encrypt = PublicEncrypt;
  row.private_decrypt = PrivateDecrypt;
  SeedSoftwareRandom();
}

// Key objects on open handles are not released here, and the emptied row no longer offers the
// functions that do it, so handles are closed first.
void RemoveSoftwareEngine(CryptEngine& row) {
  row = CryptEngine{};
  SoftwareRandom().Wipe();
}

}  // namespace vesk
