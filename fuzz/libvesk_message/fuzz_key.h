#pragma once

#include "libvesk/include/vesk.h"

namespace vesk::fuzz {

// Handles of one fixed 512-bit key on engine 0; the library is initialised on first use.
const CryptKeyHandle& SecretKey();
const CryptKeyHandle& PublicKey();

}  // namespace vesk::fuzz
