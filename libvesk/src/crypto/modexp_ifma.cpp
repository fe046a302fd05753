// Exponentiation on AVX-512 IFMA: the CRT pair (constant time) and public exponents. A number is
// held in L digits of 52 bits (L chosen so that 4m < R = 2^(52L)), padded with zero digits to
// whole vectors of eight. The products are almost-Montgomery: every value stays below 2m, and
// only the final result is fully reduced.
#include "libvesk/src/crypto/mont_ifma.h"

#include "libvesk/src/crypto/divide_vartime.h"
#include "libvesk/src/crypto/exponent_windows.h"
#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/limb_codec.h"
#include "libvesk/src/crypto/wipe.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics start from _mm512_undefined_epi32(), which its own flow analysis
// then reports as uninitialised wherever they are inlined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif

namespace vesk::mp {

#if defined(__x86_64__)

namespace {

constexpr size_t kDigitBits = 52;
constexpr uint64_t kDigitMask = (uint64_t(1) << kDigitBits) - 1;
constexpr size_t kLanes = 8;
constexpr size_t kMaxVectors = 5;
constexpr size_t kMaxDigits = kLanes * kMaxVectors;  // 2080 bits: a 2048-bit modulus needs 40
constexpr size_t kWindowBits = 5;
constexpr size_t kTableSize = size_t(1) << kWindowBits;

using Digits = uint64_t[kMaxDigits];
// The CRT halves need at most 20 digits (1024-bit primes): three vectors.
constexpr size_t kPairDigits = kLanes * 3;
using PairDigits = uint64_t[kPairDigits];

// Everything key-dependent of one exponentiation pair, wiped as a whole.
struct alignas(64) IfmaScratch {
  PairDigits table[2][kTableSize];  // table[k][i] = base_k^i * R mod m_k (below 2m_k)
  PairDigits m[2];
  PairDigits r2[2];  // R^2 mod m_k
  PairDigits acc[2];
  PairDigits picked[2];
  PairDigits one;
  uint64_t k0[2];  // -m_k^-1 mod 2^52
  Limb limbs[2][2 * kMaxLimbs + 2];
};

// x (n limbs) into `digits` digits of 52 bits; `capacity` digits are written, those above
// `digits` zero. Positions are public.
void ToDigits(uint64_t* d, size_t capacity, size_t digits, const Limb* x, size_t n) {
  for (size_t i = 0; i < capacity; ++i) d[i] = 0;
  for (size_t i = 0; i < digits; ++i) {
    const size_t bit = i * kDigitBits;
    const size_t limb = bit / kLimbBits;
    const size_t shift = bit % kLimbBits;
    if (limb >= n) break;
    uint64_t v = x[limb] >> shift;
    if (shift > kLimbBits - kDigitBits && limb + 1 < n) v |= x[limb + 1] << (kLimbBits - shift);
    d[i] = v & kDigitMask;
  }
}

// Normalised digits (each below 2^52) back into n limbs; the number must fit.
void FromDigits(Limb* x, size_t n, const uint64_t* d, size_t digits) {
  for (size_t i = 0; i < n; ++i) x[i] = 0;
  for (size_t i = 0; i < digits; ++i) {
    const size_t bit = i * kDigitBits;
    const size_t limb = bit / kLimbBits;
    const size_t shift = bit % kLimbBits;
    if (limb < n) x[limb] |= d[i] << shift;
    if (shift > kLimbBits - kDigitBits && limb + 1 < n) x[limb + 1] |= d[i] >> (kLimbBits - shift);
  }
}

#define VESK_IFMA __attribute__((target("avx512f,avx512ifma")))

// K independent products at once: r[k] = a[k] * b[k] / R mod m[k], below 2m[k], for a[k], b[k]
// below 2m[k] with 4m[k] < R; L digits in V vectors. r may alias a or b: a is read into
// registers first, b digit by digit, and r written only at the end.
template <size_t K, size_t V>
VESK_IFMA void Amm(uint64_t* const r[K], const uint64_t* const a[K], const uint64_t* const b[K],
                   const uint64_t* const m[K], const uint64_t k0[K], size_t digits) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i mask = _mm512_set1_epi64(int64_t(kDigitMask));
  __m512i acc[K][V], av[K][V], mv[K][V];
  for (size_t k = 0; k < K; ++k) {
    for (size_t v = 0; v < V; ++v) {
      acc[k][v] = zero;
      av[k][v] = _mm512_loadu_si512(a[k] + kLanes * v);
      mv[k][v] = _mm512_loadu_si512(m[k] + kLanes * v);
    }
  }
  // Step i adds a * b_i + q_i * m, where q_i clears the lowest digit, and drops that digit.
  // A lane takes at most four 52-bit halves and one small carry per step, over at most
  // kMaxDigits steps: it stays below 2^60, so no lane overflows before the final carries.
  for (size_t i = 0; i < digits; ++i) {
#pragma GCC unroll 2
    for (size_t k = 0; k < K; ++k) {
      const __m512i bi = _mm512_set1_epi64(int64_t(b[k][i]));
#pragma GCC unroll 5
      for (size_t v = 0; v < V; ++v) acc[k][v] = _mm512_madd52lo_epu64(acc[k][v], av[k][v], bi);
      const uint64_t low = uint64_t(_mm_cvtsi128_si64(_mm512_castsi512_si128(acc[k][0])));
      const uint64_t q = (low * k0[k]) & kDigitMask;
      const __m512i qv = _mm512_set1_epi64(int64_t(q));
#pragma GCC unroll 5
      for (size_t v = 0; v < V; ++v) acc[k][v] = _mm512_madd52lo_epu64(acc[k][v], mv[k][v], qv);
      // The lowest lane is now a multiple of 2^52; its carry moves up with the shift.
      const uint64_t carry = (low + ((m[k][0] * q) & kDigitMask)) >> kDigitBits;
#pragma GCC unroll 5
      for (size_t v = 0; v + 1 < V; ++v) acc[k][v] = _mm512_alignr_epi64(acc[k][v + 1], acc[k][v], 1);
      acc[k][V - 1] = _mm512_alignr_epi64(zero, acc[k][V - 1], 1);
      acc[k][0] = _mm512_mask_add_epi64(acc[k][0], 1, acc[k][0], _mm512_set1_epi64(int64_t(carry)));
      // High halves belong one digit up: after the shift, at the same lane.
#pragma GCC unroll 5
      for (size_t v = 0; v < V; ++v) {
        acc[k][v] = _mm512_madd52hi_epu64(acc[k][v], av[k][v], bi);
        acc[k][v] = _mm512_madd52hi_epu64(acc[k][v], mv[k][v], qv);
      }
    }
  }
  // Carries: first every lane's excess moves one lane up (leaving lanes below 2^52 + 2^8),
  // then the single carries left are rippled with one addition on the lane bit masks: lanes
  // that overflow generate, lanes at 2^52 - 1 propagate. The result is below R: nothing leaves
  // the top lane.
  for (size_t k = 0; k < K; ++k) {
    __m512i carries[V];
    for (size_t v = 0; v < V; ++v) {
      carries[v] = _mm512_srli_epi64(acc[k][v], kDigitBits);
      acc[k][v] = _mm512_and_si512(acc[k][v], mask);
    }
    acc[k][0] = _mm512_add_epi64(acc[k][0], _mm512_alignr_epi64(carries[0], zero, 7));
    for (size_t v = 1; v < V; ++v) {
      acc[k][v] = _mm512_add_epi64(acc[k][v], _mm512_alignr_epi64(carries[v], carries[v - 1], 7));
    }
    uint64_t generate = 0, propagate = 0;
    for (size_t v = 0; v < V; ++v) {
      generate |= uint64_t(_mm512_cmpgt_epu64_mask(acc[k][v], mask)) << (kLanes * v);
      propagate |= uint64_t(_mm512_cmpeq_epu64_mask(acc[k][v], mask)) << (kLanes * v);
    }
    const uint64_t incremented = ((generate << 1) + propagate) ^ propagate;
    const __m512i oneLane = _mm512_set1_epi64(1);
    for (size_t v = 0; v < V; ++v) {
      const __mmask8 lanes = __mmask8(incremented >> (kLanes * v));
      acc[k][v] = _mm512_and_si512(_mm512_mask_add_epi64(acc[k][v], lanes, acc[k][v], oneLane), mask);
      _mm512_storeu_si512(r[k] + kLanes * v, acc[k][v]);
    }
  }
}

// out[k] = table[k][index[k]], reading every entry.
template <size_t V>
VESK_IFMA void LookUpPair(IfmaScratch& s, const Limb index[2]) {
  for (size_t k = 0; k < 2; ++k) {
    const __m512i wanted = _mm512_set1_epi64(int64_t(index[k]));
    __m512i out[V];
    for (size_t v = 0; v < V; ++v) out[v] = _mm512_setzero_si512();
    for (size_t i = 0; i < kTableSize; ++i) {
      const __mmask8 hit = _mm512_cmpeq_epi64_mask(wanted, _mm512_set1_epi64(int64_t(i)));
      for (size_t v = 0; v < V; ++v) {
        out[v] = _mm512_mask_mov_epi64(out[v], hit, _mm512_load_si512(s.table[k][i] + kLanes * v));
      }
    }
    for (size_t v = 0; v < V; ++v) _mm512_store_si512(s.picked[k] + kLanes * v, out[v]);
  }
}

template <size_t V>
void ExpPair(IfmaScratch& s, const Limb* const e[2], size_t en, size_t expBits, size_t digits) {
  const auto amm = [&](uint64_t* r0, uint64_t* r1, const uint64_t* a0, const uint64_t* a1, const uint64_t* b0,
                       const uint64_t* b1) {
    uint64_t* const r[2] = {r0, r1};
    const uint64_t* const a[2] = {a0, a1};
    const uint64_t* const b[2] = {b0, b1};
    const uint64_t* const m[2] = {s.m[0], s.m[1]};
    Amm<2, V>(r, a, b, m, s.k0, digits);
  };
  // table[1] holds the bases on entry.
  amm(s.table[0][1], s.table[1][1], s.table[0][1], s.table[1][1], s.r2[0], s.r2[1]);
  amm(s.table[0][0], s.table[1][0], s.one, s.one, s.r2[0], s.r2[1]);
  for (size_t i = 2; i < kTableSize; ++i) {
    amm(s.table[0][i], s.table[1][i], s.table[0][i - 1], s.table[1][i - 1], s.table[0][1], s.table[1][1]);
  }
  // Invariant: acc[k] = base_k^(e_k >> pos) * R mod m_k, pos a multiple of the window width.
  for (size_t k = 0; k < 2; ++k) {
    for (size_t j = 0; j < kPairDigits; ++j) s.acc[k][j] = s.table[k][0][j];
  }
  Limb index[2];
  const auto pick = [&](size_t pos) {
    index[0] = ExponentWindow<kWindowBits>(e[0], en, pos);
    index[1] = ExponentWindow<kWindowBits>(e[1], en, pos);
    LookUpPair<V>(s, index);
  };
  ScanWindowsFromTop<kWindowBits>(
      expBits,
      [&](size_t pos) {
        pick(pos);
        for (size_t k = 0; k < 2; ++k) {
          for (size_t j = 0; j < kPairDigits; ++j) s.acc[k][j] = s.picked[k][j];
        }
      },
      [&](size_t pos) {
        for (size_t b = 0; b < kWindowBits; ++b) amm(s.acc[0], s.acc[1], s.acc[0], s.acc[1], s.acc[0], s.acc[1]);
        pick(pos);
        amm(s.acc[0], s.acc[1], s.acc[0], s.acc[1], s.picked[0], s.picked[1]);
      });
  // Out of Montgomery form: acc / R is at most m (m itself only for a zero result).
  amm(s.acc[0], s.acc[1], s.acc[0], s.acc[1], s.one, s.one);
  SecureWipe(index, sizeof(index));
}

struct alignas(64) IfmaVartimeScratch {
  Digits m;
  Digits r2;
  Digits base;
  Digits acc;
  Digits one;
  Limb limbs[2 * kMaxLimbs];  // a number and the scratch of its last subtraction
};

template <size_t V>
void ExpVartime(IfmaVartimeScratch& s, uint64_t k0, const Limb* e, size_t en, size_t bits, size_t digits) {
  const auto amm = [&](uint64_t* r, const uint64_t* a, const uint64_t* b) {
    uint64_t* const rs[1] = {r};
    const uint64_t* const as[1] = {a};
    const uint64_t* const bs[1] = {b};
    const uint64_t* const ms[1] = {s.m};
    const uint64_t k0s[1] = {k0};
    Amm<1, V>(rs, as, bs, ms, k0s, digits);
  };
  amm(s.base, s.base, s.r2);
  // Invariant: acc = base^(e >> bit) * R mod m; the top bit is a one.
  ScanWindowsFromTop<1>(
      bits,
      [&](size_t) {
        for (size_t j = 0; j < kMaxDigits; ++j) s.acc[j] = s.base[j];
      },
      [&](size_t bit) {
        amm(s.acc, s.acc, s.acc);
        if (ExponentWindow<1>(e, en, bit) != 0) amm(s.acc, s.acc, s.base);
      });
  amm(s.acc, s.acc, s.one);
}

}  // namespace

bool ModExpVartimeIfma(Limb* r, const Limb* base, const Limb* e, size_t en, const MontgomeryModulus& mod) {
  const size_t n = mod.n;
  const size_t bits = BitLength(e, en);
  if (bits == 0 || CompareVartime(base, mod.m, n) >= 0) return false;
  const size_t digits = (n * kLimbBits + 2 + kDigitBits - 1) / kDigitBits;
  IfmaVartimeScratch s;
  for (size_t j = 0; j < kMaxDigits; ++j) s.one[j] = 0;
  s.one[0] = 1;
  ToDigits(s.m, kMaxDigits, digits, mod.m, n);
  ToDigits(s.base, kMaxDigits, digits, base, n);
  // R^2 = 2^(104L) = (2^(128n) mod m) * 2^shift, where 4 <= shift < 108 by the choice of L.
  const size_t shift = 2 * kDigitBits * digits - 2 * kLimbBits * n;
  Zero(s.limbs, n + 2);
  for (size_t i = 0; i < n; ++i) {
    const size_t at = i + shift / kLimbBits;
    const size_t within = shift % kLimbBits;
    s.limbs[at] |= mod.r2[i] << within;
    if (within > 0) s.limbs[at + 1] |= mod.r2[i] >> (kLimbBits - within);
  }
  ReduceVartime(s.limbs, s.limbs, n + 2, mod.m, n);
  ToDigits(s.r2, kMaxDigits, digits, s.limbs, n);
  const uint64_t k0 = mod.m0inv & kDigitMask;
  switch ((digits + kLanes - 1) / kLanes) {
    case 1: ExpVartime<1>(s, k0, e, en, bits, digits); break;
    case 2: ExpVartime<2>(s, k0, e, en, bits, digits); break;
    case 3: ExpVartime<3>(s, k0, e, en, bits, digits); break;
    case 4: ExpVartime<4>(s, k0, e, en, bits, digits); break;
    default: ExpVartime<5>(s, k0, e, en, bits, digits); break;
  }
  FromDigits(s.limbs, n, s.acc, digits);
  // acc <= m: subtract m once when acc is not below it.
  const Limb borrow = Sub(s.limbs + n, s.limbs, mod.m, n);
  Select(r, s.limbs + n, s.limbs, n, MaskFromBit(borrow ^ 1));
  return true;
}

bool IfmaAvailable() {
  // Leaf 1 ECX bit 27: OSXSAVE; XCR0 bits 1, 2, 5, 6, 7: the system saves the SSE, AVX,
  // opmask and both halves of the 512-bit registers. Leaf 7 EBX: bit 16 AVX512F, 21 IFMA.
  static const bool available = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & (1u << 27)) == 0) return false;
    unsigned xcr0Low = 0, xcr0High = 0;
    asm("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    if ((xcr0Low & 0xE6) != 0xE6) return false;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
    return (ebx & (1u << 16)) != 0 && (ebx & (1u << 21)) != 0;
  }();
  return available;
}

void ModExpPairIfma(Limb* const r[2], const Limb* const base[2], const Limb* const e[2], size_t en, size_t expBits,
                    const MontgomeryModulus* const mod[2]) {
  const size_t n = mod[0]->n > mod[1]->n ? mod[0]->n : mod[1]->n;
  // 4m < R: two bits of room above the longer modulus.
  const size_t digits = (n * kLimbBits + 2 + kDigitBits - 1) / kDigitBits;
  const size_t vectors = (digits + kLanes - 1) / kLanes;
  IfmaScratch s;
  WipeOnExit<IfmaScratch> wipe(s);
  for (size_t j = 0; j < kPairDigits; ++j) s.one[j] = 0;
  s.one[0] = 1;
  for (size_t k = 0; k < 2; ++k) {
    const MontgomeryModulus& m = *mod[k];
    ToDigits(s.m[k], kPairDigits, digits, m.m, m.n);
    s.k0[k] = m.m0inv & kDigitMask;
    // R^2 mod m from the 64-bit arithmetic: 2^(104L) reduced.
    const size_t bits = 2 * kDigitBits * digits;
    const size_t limbs = bits / kLimbBits + 1;
    Zero(s.limbs[k], limbs);
    s.limbs[k][bits / kLimbBits] = Limb(1) << (bits % kLimbBits);
    ReduceLong(s.limbs[k], s.limbs[k], limbs, m);
    ToDigits(s.r2[k], kPairDigits, digits, s.limbs[k], m.n);
    ToDigits(s.table[k][1], kPairDigits, digits, base[k], m.n);
  }
  switch (vectors) {
    case 1: ExpPair<1>(s, e, en, expBits, digits); break;
    case 2: ExpPair<2>(s, e, en, expBits, digits); break;
    default: ExpPair<3>(s, e, en, expBits, digits); break;
  }
  static_assert(kPairDigits * kDigitBits >= kMaxHalfLimbs * kLimbBits + 2, "a CRT half fits the pair's digits");
  for (size_t k = 0; k < 2; ++k) {
    const MontgomeryModulus& m = *mod[k];
    FromDigits(s.limbs[k], m.n, s.acc[k], digits);
    // acc <= m: subtract m once when acc is not below it.
    const Limb borrow = Sub(s.limbs[k] + m.n, s.limbs[k], m.m, m.n);
    Select(r[k], s.limbs[k] + m.n, s.limbs[k], m.n, MaskFromBit(borrow ^ 1));
  }
}

#else

bool IfmaAvailable() { return false; }

void ModExpPairIfma(Limb* const[2], const Limb* const[2], const Limb* const[2], size_t, size_t,
                    const MontgomeryModulus* const[2]) {}

bool ModExpVartimeIfma(Limb*, const Limb*, const Limb*, size_t, const MontgomeryModulus&) { return false; }

#endif

}  // namespace vesk::mp
