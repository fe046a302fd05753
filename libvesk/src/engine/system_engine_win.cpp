// Engine 3 on the platform's cryptographic provider: a key opened from a key file is imported
// into a named container of its own, which goes when the handle is closed. The provider keeps
// its numbers little-endian; the library's are big-endian, so every number is turned around at
// the boundary.

#include "libvesk/src/engine/system_engine.h"
#include "libvesk/src/engine/system_engine_win.h"
#include "libvesk/src/engine/system_key_parts.h"

#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/crypto/rsa_keys.h"

#include <windows.h>
#include <wincrypt.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace vesk {

namespace {

// What hangs off an engine 3 handle.
struct SystemKey {
  HCRYPTPROV context = 0;
  HCRYPTKEY key = 0;
  size_t blockSize = 0;
  char container[kContainerNameSize] = {};
};

const SystemKey* KeyOf(const CryptKeyHandle& handle, uint16_t kind) {
  if (handle.kind != kind || handle.key == nullptr || !SystemKeyObjects().Knows(handle.key)) return nullptr;
  const auto* key = static_cast<const SystemKey*>(handle.key);
  if (key->context == 0 || key->key == 0) return nullptr;
  return key;
}

void DeleteContainer(const char* name) {
  HCRYPTPROV ignored = 0;
  CryptAcquireContextA(&ignored, name, nullptr, PROV_RSA_FULL, CRYPT_DELETEKEYSET);
}

// Copies the last `length` bytes of a big-endian field in reverse order.
void PutReversed(uint8_t*& to, const uint8_t* field, size_t fieldSize, size_t length) {
  const uint8_t* end = field + fieldSize;
  for (size_t i = 0; i < length; ++i) *to++ = end[-1 - static_cast<ptrdiff_t>(i)];
}

void Reverse(uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length / 2; ++i) std::swap(bytes[i], bytes[length - 1 - i]);
}

// True when a big-endian field holds nothing in front of its last `length` bytes.
bool FitsIn(const uint8_t* field, size_t fieldSize, size_t length) {
  for (size_t i = 0; i + length < fieldSize; ++i) {
    if (field[i] != 0) return false;
  }
  return true;
}

size_t HeaderSize() { return sizeof(BLOBHEADER) + sizeof(RSAPUBKEY); }

uint8_t* PutHeader(uint8_t* blob, BYTE type, DWORD magic, size_t block, const uint8_t* e, size_t eSize) {
  BLOBHEADER header{};
  header.bType = type;
  header.bVersion = CUR_BLOB_VERSION;
  header.reserved = 0;
  header.aiKeyAlg = CALG_RSA_KEYX;
  RSAPUBKEY rsa{};
  rsa.magic = magic;
  rsa.bitlen = static_cast<DWORD>(block * 8);
  const uint8_t* last = e + eSize - 4;
  rsa.pubexp = (DWORD(last[0]) << 24) | (DWORD(last[1]) << 16) | (DWORD(last[2]) << 8) | last[3];
  std::memcpy(blob, &header, sizeof header);
  std::memcpy(blob + sizeof header, &rsa, sizeof rsa);
  return blob + HeaderSize();
}

// A new container of its own gets the blob; on success the handle carries the key object.
int Attach(const uint8_t* blob, size_t blobSize, size_t block, CryptKeyHandle& handle) {
  auto object = std::make_unique<SystemKey>();
  object->blockSize = block;
  NewContainerName(handle.serial, static_cast<unsigned>(GetCurrentThreadId()), object->container);
  // An old container of the same name goes first.
  DeleteContainer(object->container);
  if (!CryptAcquireContextA(&object->context, object->container, nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET)) {
    return CRYPT_ERR_KEY_UNUSABLE;
  }
  if (!CryptImportKey(object->context, blob, static_cast<DWORD>(blobSize), 0, 0, &object->key)) {
    CryptReleaseContext(object->context, 0);
    DeleteContainer(object->container);
    return CRYPT_ERR_KEY_UNUSABLE;
  }
  SystemKeyObjects().Add(object.get());
  handle.key = object.release();
  return CRYPT_OK;
}

int OpenPublic(const KeyRecord& record, CryptKeyHandle& handle) {
  const size_t block = RecordBlockSize(record);
  if (block == 0) return CRYPT_ERR_KEY_UNUSABLE;
  // Header, then the last block bytes of n, least significant first.
  uint8_t blob[sizeof(BLOBHEADER) + sizeof(RSAPUBKEY) + sizeof record.n];
  uint8_t* at = PutHeader(blob, PUBLICKEYBLOB, 0x31415352 /* "RSA1" */, block, record.e, sizeof record.e);
  PutReversed(at, record.n, sizeof record.n, block);
  return Attach(blob, static_cast<size_t>(at - blob), block, handle);
}

int OpenSecret(const KeyRecord& record, CryptKeyHandle& handle) {
  const size_t block = RecordBlockSize(record);
  if (block == 0) return CRYPT_ERR_KEY_UNUSABLE;
  const size_t half = block / 2;  // the provider reads bitlen / 16 bytes for each
  // Engine 0's completion gives the prime exponents; it and the blob are wiped when we leave.
  auto full = std::make_unique<RsaPrivateKey>();
  struct Wipe {
    RsaPrivateKey& key;
    ~Wipe() { WipeObject(key); }
  } wipe{*full};
  if (!CompleteFromRecord(record, *full)) return CRYPT_ERR_KEY_UNUSABLE;
  // The provider's blob gives every prime-sized number half the block; a key whose numbers
  // do not fit there cannot be carried.
  const uint8_t* halves[] = {full->prime[0], full->prime[1], full->primeExponent[0], full->primeExponent[1],
                             full->coefficient};
  for (const uint8_t* number : halves) {
    if (!FitsIn(number, kRsaMaxPrimeBytes, half)) return CRYPT_ERR_KEY_UNUSABLE;
  }
  if (!FitsIn(full->modulus, sizeof full->modulus, block) || !FitsIn(full->exponent, sizeof full->exponent, block)) {
    return CRYPT_ERR_KEY_UNUSABLE;
  }
  WipedBuffer blob(HeaderSize() + 2 * block + 5 * half);
  uint8_t* at = PutHeader(blob.data(), PRIVATEKEYBLOB, 0x32415352 /* "RSA2" */, block, full->publicExponent,
                          sizeof full->publicExponent);
  PutReversed(at, full->modulus, sizeof full->modulus, block);
  for (const uint8_t* number : halves) PutReversed(at, number, kRsaMaxPrimeBytes, half);
  PutReversed(at, full->exponent, sizeof full->exponent, block);
  return Attach(blob.data(), static_cast<size_t>(at - blob.data()), block, handle);
}

int Close(CryptKeyHandle& handle) {
  // Only objects of this engine are released; anything else is left to its owner.
  if (handle.key == nullptr || !SystemKeyObjects().Knows(handle.key)) return CRYPT_ERR_KEY_UNUSABLE;
  std::unique_ptr<SystemKey> object(static_cast<SystemKey*>(handle.key));
  handle.key = nullptr;
  SystemKeyObjects().Remove(object.get());
  if (object->key != 0) CryptDestroyKey(object->key);
  if (object->context != 0) CryptReleaseContext(object->context, 0);
  DeleteContainer(object->container);
  return CRYPT_OK;
}

ALG_ID DigestOf(const uint8_t*& digest, size_t& length) {
  switch (PickSystemHash(digest, length)) {
    case SystemHash::kSha256: return CALG_SHA_256;
    case SystemHash::kMd5: return CALG_MD5;
    case SystemHash::kNone: break;
  }
  return 0;
}

// Provider objects of one signature or check, released together. The full RSA provider knows
// no SHA-256, so such hashes are made by the AES provider, which reaches the same containers.
struct HashWork {
  HCRYPTPROV aes = 0;
  HCRYPTKEY publicKey = 0;
  HCRYPTHASH hash = 0;
  ~HashWork() {
    if (hash != 0) CryptDestroyHash(hash);
    if (publicKey != 0) CryptDestroyKey(publicKey);
    if (aes != 0) CryptReleaseContext(aes, 0);
  }
};

bool SetHash(HCRYPTPROV context, ALG_ID algorithm, const uint8_t* value, HashWork& work) {
  return CryptCreateHash(context, algorithm, 0, 0, &work.hash) && CryptSetHashParam(work.hash, HP_HASHVAL, value, 0);
}

int Sign(const uint8_t* digest, size_t digestLength, uint8_t* output, size_t outputSize, const CryptKeyHandle& handle) {
  const SystemKey* key = KeyOf(handle, CRYPT_KEY_SECRET);
  if (key == nullptr) return CRYPT_ERR_KEY_UNUSABLE;
  const ALG_ID algorithm = DigestOf(digest, digestLength);
  if (algorithm == 0) return CRYPT_ERR_SIGN;
  HashWork work;
  HCRYPTPROV context = key->context;
  if (algorithm != CALG_MD5) {
    if (!CryptAcquireContextA(&work.aes, key->container, MS_ENH_RSA_AES_PROV_A, PROV_RSA_AES, 0)) {
      return CRYPT_ERR_SIGN;
    }
    context = work.aes;
  }
  uint8_t signature[kModulusBytes];
  DWORD length = sizeof signature;
  if (!SetHash(context, algorithm, digest, work) ||
      !CryptSignHashA(work.hash, AT_KEYEXCHANGE, nullptr, 0, signature, &length) || length > outputSize) {
    return CRYPT_ERR_SIGN;
  }
  Reverse(signature, length);
  std::memset(output, 0, outputSize - length);
  std::memcpy(output + (outputSize - length), signature, length);
  return CRYPT_OK;
}

int Verify(const uint8_t* signature, size_t signatureLength, const uint8_t* expected, size_t expectedLength,
           const CryptKeyHandle& handle) {
  const SystemKey* key = KeyOf(handle, CRYPT_KEY_PUBLIC);
  if (key == nullptr) return CRYPT_ERR_KEY_UNUSABLE;
  while (signatureLength > 0 && *signature == 0) ++signature, --signatureLength;
  while (expectedLength > 0 && *expected == 0) ++expected, --expectedLength;
  const ALG_ID algorithm = DigestOf(expected, expectedLength);
  // The provider wants the signature as long as the block.
  if (algorithm == 0 || signatureLength > key->blockSize) return CRYPT_ERR_BAD_SIGNATURE;
  HashWork work;
  HCRYPTPROV context = key->context;
  HCRYPTKEY publicKey = key->key;
  if (algorithm != CALG_MD5) {
    // The public key goes over to a provider that knows the hash.
    uint8_t blob[sizeof(BLOBHEADER) + sizeof(RSAPUBKEY) + kModulusBytes];
    DWORD blobLength = sizeof blob;
    if (!CryptExportKey(key->key, 0, PUBLICKEYBLOB, 0, blob, &blobLength) ||
        !CryptAcquireContextA(&work.aes, nullptr, MS_ENH_RSA_AES_PROV_A, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) ||
        !CryptImportKey(work.aes, blob, blobLength, 0, 0, &work.publicKey)) {
      return CRYPT_ERR_BAD_SIGNATURE;
    }
    context = work.aes;
    publicKey = work.publicKey;
  }
  uint8_t block[kModulusBytes] = {};
  std::memcpy(block + (key->blockSize - signatureLength), signature, signatureLength);
  Reverse(block, key->blockSize);
  if (!SetHash(context, algorithm, expected, work) ||
      !CryptVerifySignatureA(work.hash, block, static_cast<DWORD>(key->blockSize), publicKey, nullptr, 0)) {
    return CRYPT_ERR_BAD_SIGNATURE;
  }
  return CRYPT_OK;
}

int Random(uint8_t* buffer, size_t length) {
  if (length > static_cast<size_t>(INT_MAX)) return 0;
  HCRYPTPROV context = 0;
  if (!CryptAcquireContextA(&context, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
    return 0;
  }
  const BOOL made = CryptGenRandom(context, static_cast<DWORD>(length), buffer);
  CryptReleaseContext(context, 0);
  return made ? static_cast<int>(length) : 0;
}

int PublicEncrypt(const uint8_t* data, size_t length, uint8_t* output, size_t outputSize,
                  const CryptKeyHandle& handle) {
  const SystemKey* key = KeyOf(handle, CRYPT_KEY_PUBLIC);
  if (key == nullptr) return CRYPT_ERR_KEY_UNUSABLE;
  if (outputSize < key->blockSize || length + 11 > key->blockSize) return CRYPT_ERR_LENGTH;
  WipedBuffer block(kModulusBytes);
  std::memcpy(block.data(), data, length);
  DWORD blockLength = static_cast<DWORD>(length);
  if (!CryptEncrypt(key->key, 0, TRUE, 0, block.data(), &blockLength, static_cast<DWORD>(block.size())) ||
      blockLength > outputSize) {
    return CRYPT_ERR_ENCRYPT;
  }
  Reverse(block.data(), blockLength);
  std::memset(output, 0, outputSize - blockLength);
  std::memcpy(output + (outputSize - blockLength), block.data(), blockLength);
  return CRYPT_OK;
}

int PrivateDecrypt(const uint8_t* data, size_t length, uint8_t* output, size_t outputSize,
                   const CryptKeyHandle& handle) {
  const SystemKey* key = KeyOf(handle, CRYPT_KEY_SECRET);
  if (key == nullptr) return CRYPT_ERR_KEY_UNUSABLE;
  if (length > key->blockSize) return CRYPT_ERR_DECRYPT;
  // The provider takes exactly one block, least significant byte first.
  WipedBuffer block(kModulusBytes);
  std::memcpy(block.data() + (key->blockSize - length), data, length);
  Reverse(block.data(), key->blockSize);
  DWORD plainLength = static_cast<DWORD>(key->blockSize);
  if (!CryptDecrypt(key->key, 0, TRUE, 0, block.data(), &plainLength) || plainLength == 0 || plainLength > outputSize) {
    return CRYPT_ERR_DECRYPT;
  }
  std::memcpy(output, block.data(), plainLength);
  return static_cast<int>(plainLength);
}

}  // namespace

const char* SystemContainerName(const CryptKeyHandle& handle) {
  if (handle.key == nullptr || !SystemKeyObjects().Knows(handle.key)) return nullptr;
  return static_cast<const SystemKey*>(handle.key)->container;
}

void InstallSystemEngine(CryptEngine& row) {
  FillSystemEngineRow(row, {OpenSecret, OpenPublic, Close, Sign, Verify, Random, PublicEncrypt, PrivateDecrypt});
}

}  // namespace vesk
