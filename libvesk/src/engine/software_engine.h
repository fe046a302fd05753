#pragma once

#include "libvesk/src/engine/crypt_engine.h"

namespace vesk {

inline constexpr int kMinGeneratedBits = 508;

// Fills row 0 with the software engine's operations and seeds its random generator.
void InstallSoftwareEngine(CryptEngine& row);

// Empties row 0 and wipes the random generator.
void RemoveSoftwareEngine(CryptEngine& row);

}  // namespace vesk
