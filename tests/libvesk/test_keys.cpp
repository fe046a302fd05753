/*
 * Lets tests set OpenSSL and the library against each other on the same RSA key. A key is
 * generated or read from PEM, its numbers are copied into a KeyRecord, and that record is opened
 * through the software engine's table entry. The same EVP_PKEY can then check or make signatures
 * over a digest the caller has already computed. The two functions that produce an EvpKey hand
 * back a null pointer when OpenSSL yields no key.
 */
#include "tests/libvesk/test_keys.h"

#include "libvesk/src/engine/engine_table.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vesk::test {

namespace {

using Bignum = std::unique_ptr<BIGNUM, decltype(&BN_clear_free)>;

// With a null value OpenSSL allocates the BIGNUM itself, so the returned Bignum owns it and wipes
// it on release.
Bignum Param(EVP_PKEY* key, const char* name) {
  BIGNUM* value = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &value) != 1) throw std::runtime_error(name);
  return Bignum(value, BN_clear_free);
}

// Writes big-endian and pads with zeros on the left to fill the field: 65537 in four bytes is 00
// 01 00 01. A number longer than the field throws instead of being cut.
void Put(const BIGNUM* value, uint8_t* field, size_t size) {
  if (BN_bn2binpad(value, field, static_cast<int>(size)) < 0) throw std::runtime_error("size");
}

}  // namespace

EvpKey GenerateOpenSslKey(unsigned bits) { return EvpKey(EVP_RSA_gen(bits), EVP_PKEY_free); }

EvpKey LoadOpenSslKey(const std::string& pemPath) {
  FILE* file = std::fopen(pemPath.c_str(), "r");
  if (file == nullptr) throw std::runtime_error(pemPath);
  EVP_PKEY* key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  return EvpKey(key, EVP_PKEY_free);
}

KeyRecord RecordFromOpenSsl(EVP_PKEY* key, uint16_t tag) {
  KeyRecord record{};
  record.version = 3;
  record.tag = tag;
  record.algorithm = kAlgorithmRsa;
  record.bits = static_cast<uint16_t>(EVP_PKEY_get_bits(key));
  Bignum n = Param(key, OSSL_PKEY_PARAM_RSA_N);
  Put(n.get(), record.n, sizeof record.n);
  Put(Param(key, OSSL_PKEY_PARAM_RSA_E).get(), record.e, sizeof record.e);
  // A public record ends here with its secret fields still zero, so a key holding only n and e is
  // enough.
  if (tag == kTagPublicKey) return record;
  Put(Param(key, OSSL_PKEY_PARAM_RSA_D).get(), record.d, sizeof record.d);
  Bignum p = Param(key, OSSL_PKEY_PARAM_RSA_FACTOR1);
  Bignum q = Param(key, OSSL_PKEY_PARAM_RSA_FACTOR2);
  // The swap has to come before u is computed, since u depends on which prime is p. Factors 11 and
  // 7 become p = 7, q = 11, and u = 8 because 7 * 8 = 56 = 5 * 11 + 1.
  if (BN_cmp(p.get(), q.get()) > 0) std::swap(p, q);
  Put(p.get(), record.p, sizeof record.p);
  Put(q.get(), record.q, sizeof record.q);
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> context(BN_CTX_new(), BN_CTX_free);
  Bignum u(BN_mod_inverse(nullptr, p.get(), q.get(), context.get()), BN_clear_free);
  Put(u.get(), record.u, sizeof record.u);
  return record;
}

// Whatever the handle held is overwritten without being closed. Any kind other than
// CRYPT_KEY_SECRET is opened as public.
int OpenOnEngine0(const KeyRecord& record, uint16_t kind, uint32_t serial, const char* name, CryptKeyHandle& handle) {
  std::memset(&handle, 0, sizeof handle);
  handle.engine = CRYPT_ENGINE_SOFTWARE;
  handle.kind = kind;
  handle.serial = serial;
  // The last byte stays zero from the memset, so a longer name is cut but still terminated.
  std::strncpy(handle.name, name, sizeof handle.name - 1);
  const CryptEngine& engine = Engines()[CRYPT_ENGINE_SOFTWARE];
  return kind == CRYPT_KEY_SECRET ? engine.open_secret(record, handle) : engine.open_public(record, handle);
}

// Setup errors also give false, just like a signature that does not match.
bool OpenSslVerifiesDigest(EVP_PKEY* key, const EVP_MD* md, const uint8_t* digest, size_t digestLength,
                           const uint8_t* signature, size_t signatureLength) {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(key, nullptr),
                                                                      EVP_PKEY_CTX_free);
  return EVP_PKEY_verify_init(context.get()) == 1 &&
         EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1 &&
         EVP_PKEY_CTX_set_signature_md(context.get(), md) == 1 &&
         EVP_PKEY_verify(context.get(), signature, signatureLength, digest, digestLength) == 1;
}

std::string OpenSslSignsDigest(EVP_PKEY* key, const EVP_MD* md, const uint8_t* digest, size_t digestLength) {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(key, nullptr),
                                                                      EVP_PKEY_CTX_free);
  size_t length = 0;
  // The last call, with a null buffer, only asks for the largest signature length.
  if (EVP_PKEY_sign_init(context.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_CTX_set_signature_md(context.get(), md) != 1 ||
      EVP_PKEY_sign(context.get(), nullptr, &length, digest, digestLength) != 1) {
    throw std::runtime_error("sign");
  }
  std::string signature(length, '\0');
  if (EVP_PKEY_sign(context.get(), reinterpret_cast<uint8_t*>(signature.data()), &length, digest, digestLength) != 1) {
    throw std::runtime_error("sign");
  }
  signature.resize(length);
  return signature;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vesk::test
