#pragma once

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/key_record.h"

#include <cstddef>
#include <cstdint>

namespace vesk {

// Readers of key data into a KeyRecord. Every fault raises VeskError with the code the open
// and import calls return.

// The first envelope of a secret key file: type "NM" (CRYPT_ERR_DOC_TYPE else), its secret
// key decrypted with the passphrase; the name is the envelope's.
void ReadSecretKeyText(const char* text, size_t length, const char* passphrase, KeyRecord& record);

// A bare armored block of key packets; the name comes from its user ID packet.
void ReadKeyBlock(const char* block, size_t length, const char* passphrase, KeyRecord& record);

// The first "NS" envelope of a public key file whose serial is the one asked for (0: any;
// CRYPT_ERR_KEY_NOT_FOUND when none). With a certifier, the envelope's certification must
// verify with it. The name is the envelope's.
void ReadPublicKeyText(const char* text, size_t length, uint32_t serial, const CryptKeyHandle* certifier,
                       KeyRecord& record);

}  // namespace vesk
