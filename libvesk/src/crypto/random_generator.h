#pragma once
// The software engine's random generator: MD5 over a 128-bit counter that seeds are added to.

#include <cstddef>
#include <cstdint>

namespace vesk {

class RandomGenerator {
 public:
  static constexpr uint32_t kSeedBytesNeeded = 256;

  RandomGenerator() { Reset(); }
  ~RandomGenerator() { Wipe(); }
  RandomGenerator(const RandomGenerator&) = delete;
  RandomGenerator& operator=(const RandomGenerator&) = delete;

  // Unseeded: 256 seed bytes needed, zero state, no output available.
  void Reset();
  // Adds MD5(seed) to the state; the seed's length counts towards the bytes needed.
  void MixSeed(const uint8_t* seed, size_t len);
  // 16 bytes from the system's source (the time when there is none), mixed in until seeded.
  void SeedFromSystem();
  // False, writing nothing, while seed bytes are still needed.
  bool Generate(uint8_t* out, size_t len);
  bool NeedsSeed() const { return bytesNeeded_ > 0; }
  // Drops the output still available, so the next byte comes from the current state.
  void DiscardOutput();
  // Zero state and no seed: the generator must be seeded again before use.
  void Wipe();

 private:
  static constexpr size_t kBlock = 16;

  uint32_t bytesNeeded_;
  uint8_t state_[kBlock];
  uint32_t outputAvailable_;  // unread bytes at the end of output_
  uint8_t output_[kBlock];
};

// Cryptographic random bytes from the operating system; false when unavailable.
bool SystemRandom(uint8_t* out, size_t len);

}  // namespace vesk
