// Engine 3: a key opened from a key file is handed to OpenSSL's libcrypto, which plays the
// platform's cryptographic provider. Each handle gets a named container of its own in this
// process; the container goes when the handle is closed.

#include "libvesk/src/engine/system_engine.h"
#include "libvesk/src/engine/system_key_parts.h"

#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/crypto/rsa_keys.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <pthread.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace vesk {

namespace {

// The two deleters let unique_ptr release OpenSSL objects on each return path.
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyContextFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyContext = std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree>;

struct SystemKey;

// The in-process provider: named containers, each holding one key.
class Containers {
 public:
  // Takes ownership of the key. Under a name already in use, the assignment frees the key that was
  // there.
  void Create(const std::string& name, Pkey key) {
    std::lock_guard<std::mutex> lock(mutex_);
    containers_[name] = std::move(key);
  }
  // Erasing the entry frees its EVP_PKEY, so a SystemKey that still points to it must not be used
  // afterwards. An unknown name is ignored.
  void Delete(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    containers_.erase(name);
  }

 private:
  // Guards the map only. Operations use the raw key pointer without it, so a handle must not be
  // closed while another thread is still working with it.
  std::mutex mutex_;
  std::map<std::string, Pkey> containers_;
};

Containers& Provider() {
  static auto* containers = new Containers;  // outlives handles closed during exit
  return *containers;
}

// What hangs off an engine 3 handle.
struct SystemKey {
  EVP_PKEY* key = nullptr;  // owned by the container
  // The modulus length in bytes; Verify pads signatures to it, and the encryption and decryption
  // limits are checked against it.
  size_t blockSize = 0;
  char container[kContainerNameSize] = {};
};

// The registry is asked before the cast, because the pointer may belong to another engine and its
// contents may not be read until it is known.
const SystemKey* KeyOf(const CryptKeyHandle& handle, uint16_t kind) {
  if (handle.kind != kind || handle.key == nullptr || !SystemKeyObjects().Knows(handle.key)) return nullptr;
  const auto* key = static_cast<const SystemKey*>(handle.key);
  if (key->key == nullptr) return nullptr;
  return key;
}

// The number is handed out even when a later step fails, so that BuildKey can free it. The builder
// keeps only a reference to it, so it has to live until the parameters are made.
bool PushNumber(OSSL_PARAM_BLD* builder, const char* name, const uint8_t* bytes, size_t length, BIGNUM*& number) {
  number = BN_secure_new();
  return number != nullptr && BN_bin2bn(bytes, static_cast<int>(length), number) != nullptr &&
         OSSL_PARAM_BLD_push_BN(builder, name, number) == 1;
}

// The key from its numbers; the provider takes big-endian numbers as they are, so no byte
// reversal is needed here.
Pkey BuildKey(const uint8_t* const* numbers, const size_t* lengths, const char* const* names, size_t count,
              bool secret) {
  OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
  if (builder == nullptr) return nullptr;
  // Eight is the largest count passed in, by OpenSecret. Slots not reached stay null, which
  // BN_clear_free accepts.
  BIGNUM* values[8] = {};
  bool ok = true;
  for (size_t i = 0; i < count && ok; ++i) {
    ok = PushNumber(builder, names[i], numbers[i], lengths[i], values[i]);
  }
  // This copies the numbers out of the BIGNUMs; they may be freed only after it.
  OSSL_PARAM* params = ok ? OSSL_PARAM_BLD_to_param(builder) : nullptr;
  EVP_PKEY* key = nullptr;
  if (params != nullptr) {
    PkeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (context && EVP_PKEY_fromdata_init(context.get()) == 1) {
      EVP_PKEY_fromdata(context.get(), &key, secret ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params);
    }
    OSSL_PARAM_free(params);
  }
  // Runs on success and failure alike, and clears the numbers because some of them are secret.
  for (BIGNUM* value : values) BN_clear_free(value);
  OSSL_PARAM_BLD_free(builder);
  // If the parameters could not be built, this is null and Attach answers CRYPT_ERR_KEY_UNUSABLE.
  return Pkey(key);
}

// Puts the key into a container and hangs a SystemKey on the handle. A null key is refused before
// anything is created, so the handle stays as it was.
int Attach(Pkey key, size_t blockSize, CryptKeyHandle& handle) {
  if (!key) return CRYPT_ERR_KEY_UNUSABLE;
  auto object = std::make_unique<SystemKey>();
  object->blockSize = blockSize;
  NewContainerName(handle.serial, static_cast<unsigned>(pthread_self()), object->container);
  // Read before the move below empties the smart pointer; the EVP_PKEY itself stays at the same
  // address inside the container.
  object->key = key.get();
  // An old container of the same name goes first.
  Provider().Delete(object->container);
  Provider().Create(object->container, std::move(key));
  // Without this entry KeyOf and Close would refuse the handle.
  SystemKeyObjects().Add(object.get());
  handle.key = object.release();
  return CRYPT_OK;
}

int OpenPublic(const KeyRecord& record, CryptKeyHandle& handle) {
  const size_t block = RecordBlockSize(record);
  if (block == 0) return CRYPT_ERR_KEY_UNUSABLE;
  // The provider's public blob holds the last 4 bytes of e and the last block bytes of n.
  const uint8_t* numbers[] = {record.n + sizeof record.n - block, record.e + sizeof record.e - 4};
  // The three arrays run in step: entry i of each describes the same number.
  const size_t lengths[] = {block, 4};
  const char* names[] = {OSSL_PKEY_PARAM_RSA_N, OSSL_PKEY_PARAM_RSA_E};
  return Attach(BuildKey(numbers, lengths, names, 2, false), block, handle);
}

int OpenSecret(const KeyRecord& record, CryptKeyHandle& handle) {
  const size_t block = RecordBlockSize(record);
  if (block == 0) return CRYPT_ERR_KEY_UNUSABLE;
  // Engine 0's completion gives the prime exponents; the key is wiped when we leave.
  auto full = std::make_unique<RsaPrivateKey>();
  // Declared after full and therefore destroyed before it, so the numbers are wiped while the
  // memory is still allocated. This covers each return below, a failed completion included.
  struct Wipe {
    RsaPrivateKey& key;
    ~Wipe() { WipeObject(key); }
  } wipe{*full};
  if (!CompleteFromRecord(record, *full)) return CRYPT_ERR_KEY_UNUSABLE;
  // The order follows OpenSSL's convention: n, e, d, p, q, d mod (p-1), d mod (q-1) and the
  // inverse of q mod p. The primes cannot be swapped without swapping the exponents and computing
  // the coefficient again.
  const uint8_t* numbers[] = {full->modulus,  full->publicExponent,   full->exponent,         full->prime[0],
                              full->prime[1], full->primeExponent[0], full->primeExponent[1], full->coefficient};
  // Whole fields are passed, not just block bytes, because zeros in front do not change a
  // big-endian number.
  const size_t lengths[] = {
      sizeof full->modulus, sizeof full->publicExponent, sizeof full->exponent, kRsaMaxPrimeBytes,
      kRsaMaxPrimeBytes,    kRsaMaxPrimeBytes,           kRsaMaxPrimeBytes,     kRsaMaxPrimeBytes};
  const char* names[] = {OSSL_PKEY_PARAM_RSA_N,         OSSL_PKEY_PARAM_RSA_E,           OSSL_PKEY_PARAM_RSA_D,
                         OSSL_PKEY_PARAM_RSA_FACTOR1,   OSSL_PKEY_PARAM_RSA_FACTOR2,     OSSL_PKEY_PARAM_RSA_EXPONENT1,
                         OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1};
  return Attach(BuildKey(numbers, lengths, names, 8, true), block, handle);
}

// Serves secret and public handles alike. A second call finds a null key and answers
// CRYPT_ERR_KEY_UNUSABLE.
int Close(CryptKeyHandle& handle) {
  // Only objects of this engine are released; anything else is left to its owner.
  if (handle.key == nullptr || !SystemKeyObjects().Knows(handle.key)) return CRYPT_ERR_KEY_UNUSABLE;
  std::unique_ptr<SystemKey> object(static_cast<SystemKey*>(handle.key));
  handle.key = nullptr;
  // Taken off the registry before the memory is freed, so that a later object at the same address
  // is not mistaken for this one.
  SystemKeyObjects().Remove(object.get());
  Provider().Delete(object->container);
  return CRYPT_OK;
}

// Null means that no supported hash was recognised: Sign then answers CRYPT_ERR_SIGN and Verify
// CRYPT_ERR_BAD_SIGNATURE. The arguments are references, so callers use digest and length only
// after this call.
const EVP_MD* DigestOf(const uint8_t*& digest, size_t& length) {
  switch (PickSystemHash(digest, length)) {
    case SystemHash::kSha256: return EVP_sha256();
    case SystemHash::kMd5: return EVP_md5();
    case SystemHash::kNone: break;
  }
  return nullptr;
}

int Sign(const uint8_t* digest, size_t digestLength, uint8_t* output, size_t outputSize, const CryptKeyHandle& handle) {
  const SystemKey* key = KeyOf(handle, CRYPT_KEY_SECRET);
  if (key == nullptr) return CRYPT_ERR_KEY_UNUSABLE;
  const EVP_MD* md = DigestOf(digest, digestLength);
  PkeyContext context(EVP_PKEY_CTX_new(key->key, nullptr));
  uint8_t signature[kModulusBytes];
  size_t length = sizeof signature;
  // The order is fixed: init comes before the settings, and the settings before signing. With a
  // digest set, EVP_PKEY_sign takes the input as a finished hash and wraps it in the PKCS#1
  // DigestInfo, so its length must be that of the hash.
  if (md == nullptr || !context || EVP_PKEY_sign_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_CTX_set_signature_md(context.get(), md) != 1 ||
      EVP_PKEY_sign(context.get(), signature, &length, digest, digestLength) != 1 || length > outputSize) {
    return CRYPT_ERR_SIGN;
  }
  // Right-aligned with zeros in front; the test above made sure that length fits.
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
  const EVP_MD* md = DigestOf(expected, expectedLength);
  // The provider wants the signature as long as the block.
  if (md == nullptr || signatureLength > key->blockSize) return CRYPT_ERR_BAD_SIGNATURE;
  uint8_t block[kModulusBytes] = {};
  // Puts back the zeros that were stripped: with a block of 128 and 127 bytes left, the signature
  // starts at block[1] and block[0] stays 0.
  std::memcpy(block + (key->blockSize - signatureLength), signature, signatureLength);
  PkeyContext context(EVP_PKEY_CTX_new(key->key, nullptr));
  // Compared with 1 because a mismatch gives 0 and other errors can give negative values.
  if (!context || EVP_PKEY_verify_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_CTX_set_signature_md(context.get(), md) != 1 ||
      EVP_PKEY_verify(context.get(), block, key->blockSize, expected, expectedLength) != 1) {
    return CRYPT_ERR_BAD_SIGNATURE;
  }
  return CRYPT_OK;
}

// RAND_bytes takes an int length, hence the limit; 0 reports failure.
int Random(uint8_t* buffer, size_t length) {
  if (length > static_cast<size_t>(INT_MAX)) return 0;
  return RAND_bytes(buffer, static_cast<int>(length)) == 1 ? static_cast<int>(length) : 0;
}

int PublicEncrypt(const uint8_t* data, size_t length, uint8_t* output, size_t outputSize,
                  const CryptKeyHandle& handle) {
  const SystemKey* key = KeyOf(handle, CRYPT_KEY_PUBLIC);
  if (key == nullptr) return CRYPT_ERR_KEY_UNUSABLE;
  // The padding needs at least 11 bytes, so a 128-byte block carries up to 117 bytes of data.
  if (outputSize < key->blockSize || length + 11 > key->blockSize) return CRYPT_ERR_LENGTH;
  PkeyContext context(EVP_PKEY_CTX_new(key->key, nullptr));
  uint8_t block[kModulusBytes];
  // Goes in as the room available and comes back as the number of bytes written.
  size_t blockLength = sizeof block;
  if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_encrypt(context.get(), block, &blockLength, data, length) != 1 || blockLength > outputSize) {
    return CRYPT_ERR_ENCRYPT;
  }
  std::memset(output, 0, outputSize - blockLength);
  std::memcpy(output + (outputSize - blockLength), block, blockLength);
  return CRYPT_OK;
}

int PrivateDecrypt(const uint8_t* data, size_t length, uint8_t* output, size_t outputSize,
                   const CryptKeyHandle& handle) {
  const SystemKey* key = KeyOf(handle, CRYPT_KEY_SECRET);
  if (key == nullptr) return CRYPT_ERR_KEY_UNUSABLE;
  PkeyContext context(EVP_PKEY_CTX_new(key->key, nullptr));
  WipedBuffer plain(kModulusBytes);
  size_t plainLength = plain.size();
  // An empty plaintext is treated as a failure, so success is always a positive length. Nothing
  // reaches output until the result is known to fit.
  if (length > key->blockSize || !context || EVP_PKEY_decrypt_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_decrypt(context.get(), plain.data(), &plainLength, data, length) != 1 || plainLength == 0 ||
      plainLength > outputSize) {
    return CRYPT_ERR_DECRYPT;
  }
  std::memcpy(output, plain.data(), plainLength);
  return static_cast<int>(plainLength);
}

}  // namespace

// The list is matched to SystemProviderOperations by position. OpenSecret and OpenPublic share a
// signature, as do PublicEncrypt and PrivateDecrypt, so the compiler would not notice if two of
// them were swapped.
void InstallSystemEngine(CryptEngine& row) {
  FillSystemEngineRow(row, {OpenSecret, OpenPublic, Close, Sign, Verify, Random, PublicEncrypt, PrivateDecrypt});
}

}  // namespace vesk
