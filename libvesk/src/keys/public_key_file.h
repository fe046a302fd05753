#pragma once

#include "libvesk/include/vesk.h"

namespace vesk {

// Puts the public key's envelope into the public key file at `path`: in place of the last
// envelope of the same serial among the first 8192 bytes, else at the end. Bytes beyond the
// part read are kept. Bytes written, or an error code.
int StorePublicKey(const char* path, const CryptKeyHandle& key, const CryptKeyHandle* certifier);

}  // namespace vesk
