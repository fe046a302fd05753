#pragma once
// Passphrases and PINs are held in the driver's one secret type; the tool caps their length.
#include <cstddef>

#include "driver/support/secret_bytes.h"
#include "driver/support/secure_wipe.h"

namespace vesktool {

using SecretText = halcyra::SecretBytes;
using halcyra::WipeString;

// The longest passphrase the tool takes, in bytes.
inline constexpr std::size_t kMaxSecretText = 1023;

}  // namespace vesktool
