#pragma once

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/key_record.h"

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace vesk::test {

using EvpKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

EvpKey GenerateOpenSslKey(unsigned bits);
EvpKey LoadOpenSslKey(const std::string& pemPath);

// The key as the key formats would hand it over: p the smaller prime, u = p^-1 mod q.
KeyRecord RecordFromOpenSsl(EVP_PKEY* key, uint16_t tag);

// Opens the record on engine 0 into a handle of the given kind, as the open calls do.
int OpenOnEngine0(const KeyRecord& record, uint16_t kind, uint32_t serial, const char* name, CryptKeyHandle& handle);

// PKCS#1 v1.5 signature check by OpenSSL over an already computed digest.
bool OpenSslVerifiesDigest(EVP_PKEY* key, const EVP_MD* md, const uint8_t* digest, size_t digestLength,
                           const uint8_t* signature, size_t signatureLength);

// PKCS#1 v1.5 signature by OpenSSL over an already computed digest.
std::string OpenSslSignsDigest(EVP_PKEY* key, const EVP_MD* md, const uint8_t* digest, size_t digestLength);

std::string ReadFile(const std::string& path);

}  // namespace vesk::test
