#pragma once

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/key_record.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vesk {

// The values a control entry point hands to the engine's control operation.
struct ControlArguments {
  std::array<intptr_t, 3> values{};
  int count = 0;
};

// One row of the engine table. An operation left null is absent: a call that needs it fails
// with CRYPT_ERR_UNSUPPORTED.
struct CryptEngine {
  int16_t id = 0;
  int16_t present = 0;
  int32_t status = 0;  // 0 = ready; token rows: the result of loading their module

  int (*control)(int code, const ControlArguments& arguments) = nullptr;
  int (*open_secret)(const KeyRecord& record, CryptKeyHandle& handle) = nullptr;
  int (*close_secret)(CryptKeyHandle& handle) = nullptr;
  int (*open_public)(const KeyRecord& record, CryptKeyHandle& handle) = nullptr;
  int (*close_public)(CryptKeyHandle& handle) = nullptr;
  // Writes the signature value right-aligned into the output, zero bytes in front.
  int (*sign)(const uint8_t* encodedDigest, size_t digestLength, uint8_t* output, size_t outputSize,
              const CryptKeyHandle& secretKey) = nullptr;
  // 0 when the signature matches, CRYPT_ERR_BAD_SIGNATURE when not.
  int (*verify)(const uint8_t* signature, size_t signatureLength, const uint8_t* encodedDigest, size_t digestLength,
                const CryptKeyHandle& publicKey) = nullptr;
  int (*export_secret)(KeyRecord& record, const CryptKeyHandle& secretKey) = nullptr;
  int (*export_public)(KeyRecord& record, const CryptKeyHandle& publicKey) = nullptr;
  int (*import_secret)(const KeyRecord& record) = nullptr;
  int (*import_public)(const KeyRecord& record) = nullptr;
  int (*generate)(CryptKeyHandle& secretKey, CryptKeyHandle& publicKey, int bits) = nullptr;
  // The length on success, 0 on failure.
  int (*random)(uint8_t* buffer, size_t length) = nullptr;
  // Result right-aligned in the output, zero bytes in front.
  int (*public_encrypt)(const uint8_t* data, size_t length, uint8_t* output, size_t outputSize,
                        const CryptKeyHandle& publicKey) = nullptr;
  // Number of plaintext bytes written.
  int (*private_decrypt)(const uint8_t* data, size_t length, uint8_t* output, size_t outputSize,
                         const CryptKeyHandle& secretKey) = nullptr;
};

}  // namespace vesk
