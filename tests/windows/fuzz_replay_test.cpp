// A fuzz target run where libFuzzer is not: its corpus, then a fixed series of mutations of it
// (bytes flipped, set, inserted and cut, from a seeded generator), so the run is the same every
// time. The target must answer every input without crashing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

class SeededBytes {
 public:
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_);
  }
  size_t Below(size_t bound) { return bound == 0 ? 0 : Next() % bound; }

 private:
  uint64_t state_ = 0x9e3779b97f4a7c15u;
};

Bytes Mutated(Bytes input, SeededBytes& random) {
  for (size_t edits = 1 + random.Below(4); edits > 0; --edits) {
    switch (random.Below(4)) {
      case 0:
        if (!input.empty()) input[random.Below(input.size())] ^= uint8_t(1u << random.Below(8));
        break;
      case 1:
        if (!input.empty()) input[random.Below(input.size())] = uint8_t(random.Next());
        break;
      case 2: input.insert(input.begin() + long(random.Below(input.size() + 1)), uint8_t(random.Next())); break;
      default: input.resize(random.Below(input.size() + 1)); break;
    }
  }
  return input;
}

TEST(FuzzReplay, CorpusAndItsMutationsAreAnswered) {
  std::vector<Bytes> corpus;
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(corpus.empty());
  for (const Bytes& input : corpus) LLVMFuzzerTestOneInput(input.data(), input.size());
  SeededBytes random;
  for (int round = 0; round < FUZZ_ROUNDS; ++round) {
    const Bytes input = Mutated(corpus[random.Below(corpus.size())], random);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
}

}  // namespace
