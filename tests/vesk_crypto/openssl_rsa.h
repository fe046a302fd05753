// OpenSSL 3 as the independent reference: keys converted to and from the engine's layout and
// PKCS#1 v1.5 / raw RSA operations through the EVP interface.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "libvesk/src/crypto/rsa_keys.h"

namespace vesk::test {

using Bytes = std::vector<uint8_t>;

struct EvpKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using EvpKey = std::unique_ptr<EVP_PKEY, EvpKeyFree>;

EvpKey ReadPemKey(const char* pem);
EvpKey GenerateOpenSslKey(unsigned bits);
// Prime 1 = OpenSSL's first factor, prime 2 its second, coefficient its (q^-1 mod p).
RsaPrivateKey ToVeskKey(EVP_PKEY* key);
EvpKey ToOpenSslKey(const RsaPrivateKey& key);
RsaPublicKey PublicPart(const RsaPrivateKey& key);

// RSA_PKCS1_PADDING or RSA_NO_PADDING; empty result when OpenSSL refuses.
Bytes OpenSslSign(EVP_PKEY* key, const Bytes& data, int padding);          // private op
Bytes OpenSslVerifyRecover(EVP_PKEY* key, const Bytes& sig, int padding);  // public op
Bytes OpenSslEncrypt(EVP_PKEY* key, const Bytes& data, int padding);       // public op
Bytes OpenSslDecrypt(EVP_PKEY* key, const Bytes& data, int padding);       // private op
// True when OpenSSL's private-key and pairwise checks accept the key.
bool OpenSslAcceptsKey(EVP_PKEY* key);

Bytes Md5Digest(const Bytes& data);
Bytes Sha256Digest(const Bytes& data);
Bytes RandomBytes(size_t len);  // OpenSSL's generator

}  // namespace vesk::test
