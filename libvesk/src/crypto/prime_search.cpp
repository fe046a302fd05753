#include "libvesk/src/crypto/prime_search.h"

#include <array>

#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/limb_codec.h"
#include "libvesk/src/crypto/miller_rabin.h"
#include "libvesk/src/crypto/montgomery.h"
#include "libvesk/src/crypto/random_generator.h"
#include "libvesk/src/crypto/wipe.h"

namespace vesk::mp {
namespace {

// The odd primes below 2^14: a candidate divisible by one of them is dropped without a
// Miller-Rabin round. About one candidate in eight survives the sieve.
constexpr uint32_t kSieveLimit = 1 << 14;
constexpr size_t kSmallPrimeCount = 1899;  // odd primes below 2^14

constexpr std::array<uint32_t, kSmallPrimeCount> MakeSmallPrimes() {
  std::array<bool, kSieveLimit> composite{};
  std::array<uint32_t, kSmallPrimeCount> primes{};
  size_t count = 0;
  for (uint32_t i = 3; i < kSieveLimit; i += 2) {
    if (composite[i]) continue;
    primes[count++] = i;
    for (uint32_t j = i * i; j < kSieveLimit; j += 2 * i) composite[j] = true;
  }
  return primes;
}

constexpr auto kSmallPrimes = MakeSmallPrimes();
static_assert(kSmallPrimes.back() == 16381, "the sieve must fill the table exactly");

// Steps of 2 from one random start before a fresh start is drawn; far more than the ~355
// steps a 1024-bit search takes on average.
constexpr uint32_t kMaxSteps = 1 << 12;

struct SearchState {
  Limb candidate[kMaxHalfLimbs];
  std::array<uint32_t, kSmallPrimeCount> residues;  // candidate mod each small prime
  uint32_t residueE;                                // candidate mod e
};

uint32_t ModSmall(const Limb* x, size_t n, uint32_t d) {
  // 32-bit halves keep each step inside a native 64-bit division: r < d < 2^32.
  uint64_t r = 0;
  for (size_t i = n; i-- > 0;) {
    r = ((r << 32) | (x[i] >> 32)) % d;
    r = ((r << 32) | (x[i] & 0xFFFFFFFFu)) % d;
  }
  return uint32_t(r);
}

bool RandomStart(SearchState& s, size_t bits, size_t n, Limb e) {
  if (!SystemRandom(reinterpret_cast<uint8_t*>(s.candidate), n * sizeof(Limb))) return false;
  const size_t topBits = bits - (n - 1) * kLimbBits;  // 1..64 bits in the top limb
  if (topBits < kLimbBits) s.candidate[n - 1] &= (Limb(1) << topBits) - 1;
  // Top two bits and the low bit set.
  const size_t top = bits - 1;
  s.candidate[top / kLimbBits] |= Limb(1) << (top % kLimbBits);
  s.candidate[(top - 1) / kLimbBits] |= Limb(1) << ((top - 1) % kLimbBits);
  s.candidate[0] |= 1;
  for (size_t i = 0; i < kSmallPrimeCount; ++i) s.residues[i] = ModSmall(s.candidate, n, kSmallPrimes[i]);
  s.residueE = ModSmall(s.candidate, n, uint32_t(e));
  return true;
}

bool SurvivesSieve(const SearchState& s) {
  for (uint32_t r : s.residues) {
    if (r == 0) return false;
  }
  return s.residueE != 1;
}

void StepByTwo(SearchState& s, size_t n, Limb e) {
  const Limb two[1] = {2};
  AddInto(s.candidate, n, two, 1);
  for (size_t i = 0; i < kSmallPrimeCount; ++i) {
    s.residues[i] += 2;
    if (s.residues[i] >= kSmallPrimes[i]) s.residues[i] -= kSmallPrimes[i];
  }
  s.residueE = uint32_t((s.residueE + 2) % e);
}

bool TopTwoBitsSet(const Limb* x, size_t n, size_t bits) {
  const size_t top = bits - 1;
  return BitLength(x, n) == bits && ((x[(top - 1) / kLimbBits] >> ((top - 1) % kLimbBits)) & 1);
}

}  // namespace

bool GeneratePrime(Limb* p, size_t bits, Limb e) {
  if (bits < 128 || bits > kMaxHalfLimbs * kLimbBits || e < 3 || e >= (Limb(1) << 32)) return false;
  const size_t n = (bits + kLimbBits - 1) / kLimbBits;
  const int rounds = MillerRabinRounds(bits);
  SearchState s;
  WipeOnExit<SearchState> wipe(s);
  MontgomeryModulus mod;
  WipeOnExit<MontgomeryModulus> wipeMod(mod);
  for (;;) {
    if (!RandomStart(s, bits, n, e)) return false;
    for (uint32_t step = 0; step < kMaxSteps && TopTwoBitsSet(s.candidate, n, bits); ++step) {
      if (SurvivesSieve(s) && MontgomeryInit(mod, s.candidate, n)) {
        const PrimeTest test = MillerRabin(mod, rounds);
        if (test == PrimeTest::kRandomFailed) return false;
        if (test == PrimeTest::kProbablePrime) {
          Copy(p, s.candidate, n);
          return true;
        }
      }
      StepByTwo(s, n, e);
    }
  }
}

}  // namespace vesk::mp
