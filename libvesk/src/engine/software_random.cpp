#include "libvesk/src/engine/software_random.h"

#include "libvesk/src/core/wiped_buffer.h"

#include <cstdint>
#include <ctime>

namespace vesk {

namespace {
constexpr size_t kSeedLength = 16;
constexpr size_t kSeedBytesNeeded = 256;
}  // namespace

RandomGenerator& SoftwareRandom() {
    static RandomGenerator generator;
    return generator;
}

void SeedSoftwareRandom() {
    RandomGenerator& generator = SoftwareRandom();
    generator.Reset();
    uint8_t seed[kSeedLength] = {};
    if (!SystemRandom(seed, sizeof seed)) {
        const auto now = static_cast<uint32_t>(std::time(nullptr));
        for (size_t i = 0; i < sizeof now; ++i) seed[i] = static_cast<uint8_t>(now >> (8 * i));
    }
    // The one seed is mixed in until the generator needs no more.
    for (size_t mixed = 0; mixed < kSeedBytesNeeded; mixed += kSeedLength) {
        generator.MixSeed(seed, sizeof seed);
    }
    WipeObject(seed);
}

}  // namespace vesk
