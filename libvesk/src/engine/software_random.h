#pragma once

#include "libvesk/src/crypto/random_generator.h"

namespace vesk {

// Engine 0's random generator, seeded at Crypt_Initialize and wiped at Crypt_Done. In a process
// forked after seeding it first mixes in a seed of that process's own.
RandomGenerator& SoftwareRandom();

// Restarts the generator and seeds it from the system's source (the time when there is none).
void SeedSoftwareRandom();

}  // namespace vesk
