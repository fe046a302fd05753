#pragma once

#include "libvesk/include/vesk.h"

#include <cstddef>

namespace vesk {

// Largest envelope each export writes: a 2048-bit key with its packets armored.
inline constexpr size_t kSecretKeyExportSpace = 4096;
inline constexpr size_t kPublicKeyExportSpace = 2048;

// A secret key file envelope ("NM") for the secret handle, protected when the passphrase is
// not empty. Characters written, 0 when it does not fit, or an error code.
int ExportSecretKeyText(char* output, size_t outputSize, const char* passphrase, const CryptKeyHandle& key);

// A public key file envelope ("NS") for the public handle, certified by the secret handle
// when one is given. Characters written, 0 when it does not fit, or an error code.
int ExportPublicKeyText(char* output, size_t outputSize, const CryptKeyHandle& key, const CryptKeyHandle* certifier);

}  // namespace vesk
