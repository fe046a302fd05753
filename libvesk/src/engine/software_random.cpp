#include "libvesk/src/engine/software_random.h"

#include "libvesk/src/core/wiped_buffer.h"

#include <cstdint>
#include <ctime>
#include <unistd.h>

namespace vesk {

namespace {
constexpr size_t kSeedLength = 16;
constexpr size_t kSeedBytesNeeded = 256;

RandomGenerator& Generator() {
  static RandomGenerator generator;
  return generator;
}

// The process whose seed the generator holds.
pid_t seededIn = 0;

// 16 bytes from the system's source; the time when there is none.
void DrawSeed(uint8_t (&seed)[kSeedLength]) {
  if (SystemRandom(seed, sizeof seed)) return;
  const auto now = static_cast<uint32_t>(std::time(nullptr));
  for (size_t i = 0; i < sizeof now; ++i) seed[i] = static_cast<uint8_t>(now >> (8 * i));
}

// A forked child starts with its parent's state and would repeat the parent's session keys
// and padding byte for byte: it mixes in a seed of its own before drawing. The process id in
// the seed keeps processes apart even when the system's source fails and the time is used.
void SeparateFromParent(RandomGenerator& generator, pid_t self) {
  uint8_t seed[kSeedLength] = {};
  DrawSeed(seed);
  for (size_t i = 0; i < sizeof self; ++i) {
    seed[kSeedLength - 1 - i] ^= static_cast<uint8_t>(static_cast<uint32_t>(self) >> (8 * i));
  }
  generator.MixSeed(seed, sizeof seed);
  generator.DiscardOutput();
  WipeObject(seed);
}

}  // namespace

RandomGenerator& SoftwareRandom() {
  RandomGenerator& generator = Generator();
  const pid_t self = getpid();
  if (self != seededIn) {
    if (!generator.NeedsSeed()) SeparateFromParent(generator, self);
    seededIn = self;
  }
  return generator;
}

void SeedSoftwareRandom() {
  RandomGenerator& generator = Generator();
  generator.Reset();
  seededIn = getpid();
  uint8_t seed[kSeedLength] = {};
  DrawSeed(seed);
  // The one seed is mixed in until the generator needs no more.
  for (size_t mixed = 0; mixed < kSeedBytesNeeded; mixed += kSeedLength) {
    generator.MixSeed(seed, sizeof seed);
  }
  WipeObject(seed);
}

}  // namespace vesk
