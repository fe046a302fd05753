#include <cstring>

#include "libvesk/src/crypto/exponent_windows.h"
#include "libvesk/src/crypto/force_inline.h"
#include "libvesk/src/crypto/length_dispatch.h"
#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/modexp.h"
#include "libvesk/src/crypto/mont_ifma.h"
#include "libvesk/src/crypto/mont_kernel.h"
#include "libvesk/src/crypto/mont_pair.h"
#include "libvesk/src/crypto/wipe.h"

namespace vesk::mp {
namespace {

constexpr size_t kWindowBits = 5;
constexpr size_t kTableSize = size_t(1) << kWindowBits;

// Two limbs per operation: an SSE2 register on x86-64, what the target has elsewhere.
typedef Limb LimbPair __attribute__((vector_size(2 * sizeof(Limb))));
constexpr size_t kPairLimbs = 2;

// The mask of each table entry against the wanted index, for every entry number in turn: all
// ones where they are equal. Entry numbers and indexes are below 2^32, so with SSE2 each is
// held four times in 32-bit lanes and one pcmpeqd gives the whole 128-bit mask; elsewhere the
// masks come from arithmetic alone.
// Vectors go by reference: a 32-bit target without SSE has no register to return them in.
class EntryMasks {
 public:
  explicit EntryMasks(Limb index) {
    Spread(wanted_, index);
    Spread(entry_, 0);
    Spread(step_, 1);
  }
  void Current(LimbPair& mask) const {
#if defined(__SSE2__)
    mask = LimbPair(wanted_ == entry_);
#else
    const LimbPair difference = wanted_ ^ entry_;
    const LimbPair nonZero = (difference | (LimbPair{0, 0} - difference)) >> 63;  // 1 where they differ
    mask = nonZero - LimbPair{1, 1};
#endif
  }
  void Next() { entry_ += step_; }

 private:
#if defined(__SSE2__)
  typedef uint32_t Words __attribute__((vector_size(2 * sizeof(Limb))));
  static void Spread(Words& words, Limb x) { words = Words{uint32_t(x), uint32_t(x), uint32_t(x), uint32_t(x)}; }
#else
  using Words = LimbPair;
  static void Spread(Words& words, Limb x) { words = Words{x, x}; }
#endif
  Words wanted_;
  Words entry_;
  Words step_;
};

// out = table[index], reading every entry so that the access pattern does not show index: each
// pair of limbs gathers all entries under per-entry masks, made in the vector registers rather
// than from a scalar through memory. Rows are read in whole pairs, so a row must be zero beyond its last limb up to the
// pair's end, and out must hold as much.
template <size_t RowLimbs>
struct LookUp {
  using Row = Limb[RowLimbs];

  template <size_t N>
  struct Kernel {
    static void Run(Limb* out, const Row* table, Limb index);
  };
  using Fn = void (*)(Limb*, const Row*, Limb);
};

template <size_t RowLimbs>
template <size_t N>
void LookUp<RowLimbs>::Kernel<N>::Run(Limb* out, const Row* table, Limb index) {
  if constexpr (N > RowLimbs) {
    return;  // never chosen: rows this short hold no such number
  } else {
    constexpr size_t kPairs = (N + kPairLimbs - 1) / kPairLimbs;
    EntryMasks masks(index);
    LimbPair acc[kPairs] = {};
    for (size_t i = 0; i < kTableSize; ++i) {
      LimbPair mask;
      masks.Current(mask);
      VESK_UNROLL
      for (size_t j = 0; j < kPairs; ++j) {
        LimbPair entry;
        std::memcpy(&entry, &table[i][kPairLimbs * j], sizeof(entry));
        acc[j] |= entry & mask;
      }
      masks.Next();
    }
    std::memcpy(out, acc, sizeof(acc));
  }
}

// K independent exponentiations in step: with K = 2 the kernels interleave the two.
template <size_t K>
class Lanes {
 public:
  explicit Lanes(const MontgomeryModulus* const mod[K]) : mod_(*mod[0]) {}
  void Mul(Limb* const r[K], const Limb* const a[K], const Limb* const b[K]) const { MontMul(r[0], a[0], b[0], mod_); }
  void Sqr(Limb* const r[K], const Limb* const a[K]) const { MontSqr(r[0], a[0], mod_); }

 private:
  const MontgomeryModulus& mod_;
};

template <>
class Lanes<2> {
 public:
  explicit Lanes(const MontgomeryModulus* const mod[2]) : pair_(mod) {}
  void Mul(Limb* const r[2], const Limb* const a[2], const Limb* const b[2]) const { pair_.Mul(r, a, b); }
  void Sqr(Limb* const r[2], const Limb* const a[2]) const { pair_.Sqr(r, a); }

 private:
  MontPair pair_;
};

// Rows of RowLimbs limbs, at least every modulus's n rounded up to whole pairs: the CRT halves
// take half as much memory as a full-length exponentiation.
template <size_t K, size_t RowLimbs>
struct ExpScratch {
  using Row = Limb[RowLimbs];
  Row table[K][kTableSize];  // table[k][i] = base_k^i in Montgomery form
  Row acc[K];
  Row picked[K];
  Row one[K];
};

// r[k] = base[k]^e[k] mod m[k]; every exponent scans expBits bits. Fixed windows, every table
// entry read for every window.
template <size_t K, size_t RowLimbs>
void ExpConstTime(Limb* const r[K], const Limb* const base[K], const Limb* const e[K], size_t en, size_t expBits,
                  const MontgomeryModulus* const mod[K]) {
  using Scratch = ExpScratch<K, RowLimbs>;
  using Table = LookUp<RowLimbs>;
  Scratch s{};  // rows zero beyond n for the paired reads of LookUp
  WipeOnExit<Scratch> wipe(s);
  const Lanes<K> lanes(mod);
  Limb* acc[K];
  Limb* picked[K];
  Limb* entry[K];
  const Limb* previous[K];
  const Limb* first[K];
  const Limb* one[K];
  const Limb* r2[K];
  typename Table::Fn lookUp[K];
  for (size_t k = 0; k < K; ++k) {
    acc[k] = s.acc[k];
    picked[k] = s.picked[k];
    s.one[k][0] = 1;
    one[k] = s.one[k];
    r2[k] = mod[k]->r2;
    first[k] = s.table[k][1];
    lookUp[k] = kKernelTable<typename Table::Fn, Table::template Kernel>[mod[k]->n - 1];
  }
  for (size_t k = 0; k < K; ++k) entry[k] = s.table[k][0];
  lanes.Mul(entry, one, r2);
  for (size_t k = 0; k < K; ++k) entry[k] = s.table[k][1];
  lanes.Mul(entry, base, r2);
  for (size_t i = 2; i < kTableSize; ++i) {
    for (size_t k = 0; k < K; ++k) {
      entry[k] = s.table[k][i];
      previous[k] = s.table[k][i - 1];
    }
    lanes.Mul(entry, previous, first);
  }

  // Invariant: acc = base^(e >> pos) in Montgomery form, pos a multiple of the window width.
  for (size_t k = 0; k < K; ++k) Copy(acc[k], s.table[k][0], mod[k]->n);
  const auto pick = [&](Limb* const out[K], size_t pos) {
    for (size_t k = 0; k < K; ++k) lookUp[k](out[k], s.table[k], ExponentWindow<kWindowBits>(e[k], en, pos));
  };
  ScanWindowsFromTop<kWindowBits>(
      expBits, [&](size_t pos) { pick(acc, pos); },
      [&](size_t pos) {
        for (size_t b = 0; b < kWindowBits; ++b) lanes.Sqr(acc, acc);
        pick(picked, pos);
        lanes.Mul(acc, acc, picked);
      });
  lanes.Mul(r, acc, one);  // out of Montgomery form
}

}  // namespace

void ModExpConstTime(Limb* r, const Limb* base, const Limb* e, size_t en, size_t expBits,
                     const MontgomeryModulus& mod) {
  Limb* const results[1] = {r};
  const Limb* const bases[1] = {base};
  const Limb* const exponents[1] = {e};
  const MontgomeryModulus* const moduli[1] = {&mod};
  ExpConstTime<1, kMaxLimbs>(results, bases, exponents, en, expBits, moduli);
}

void ModExpConstTimePair(Limb* const r[2], const Limb* const base[2], const Limb* const e[2], size_t en, size_t expBits,
                         const MontgomeryModulus* const mod[2]) {
  if (ActiveMontKernel() == MontKernel::Ifma && mod[0]->n <= kMaxHalfLimbs && mod[1]->n <= kMaxHalfLimbs) {
    ModExpPairIfma(r, base, e, en, expBits, mod);
    return;
  }
  if (mod[0]->n <= kMaxHalfLimbs && mod[1]->n <= kMaxHalfLimbs) {
    ExpConstTime<2, kMaxHalfLimbs>(r, base, e, en, expBits, mod);
  } else {
    ExpConstTime<2, kMaxLimbs>(r, base, e, en, expBits, mod);
  }
}

}  // namespace vesk::mp
