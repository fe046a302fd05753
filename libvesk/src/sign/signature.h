#pragma once

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/signature_record.h"
#include "libvesk/src/engine/crypt_engine.h"

#include <cstddef>
#include <cstdint>

namespace vesk {

// Working space for a signature's packets, armored or not.
inline constexpr size_t kSignatureWorkingSpace = 2048;

struct SignRequest {
  const uint8_t* data = nullptr;
  size_t length = 0;
  const CryptKeyHandle* key = nullptr;  // secret key
  char* output = nullptr;               // null or size 0: only the record is filled
  int outputSize = 0;
  const char* userId = nullptr;       // key certification: the certified key's name
  SignatureRecord* record = nullptr;  // optional
  const CryptEngine* engine = nullptr;
  int hashChoice = CRYPT_HASH_MD5;  // CRYPT_HASH_MD5 or CRYPT_HASH_SHA256
};

// Signs and armors the signature and trust packets into the output. Characters of the
// signature block, 0 without an output, or an error code.
int MakeSignature(const SignRequest& request);

struct CheckRequest {
  const uint8_t* data = nullptr;
  size_t length = 0;
  const char* block = nullptr;  // armored signature; null or empty: use the record
  int blockLength = 0;
  const CryptKeyHandle* key = nullptr;  // public key
  const char* userId = nullptr;
  SignatureRecord* record = nullptr;  // optional; filled from the block when one is given
  const CryptEngine* engine = nullptr;
};

// 0 when the signature matches; CRYPT_ERR_BAD_SIGNATURE or another error code when not.
int CheckSignature(const CheckRequest& request);

// Reads the signature packet of an armored signature block into the record.
void ReadSignatureBlock(const char* block, size_t length, SignatureRecord& record);

}  // namespace vesk
