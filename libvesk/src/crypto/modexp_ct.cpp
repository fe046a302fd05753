#include <cstring>

#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/modexp.h"
#include "libvesk/src/crypto/mont_ifma.h"
#include "libvesk/src/crypto/mont_kernel.h"
#include "libvesk/src/crypto/wipe.h"

namespace vesk::mp {
namespace {

constexpr size_t kWindowBits = 4;
constexpr size_t kTableSize = size_t(1) << kWindowBits;

struct ExpScratch {
  Limb table[kTableSize][kMaxLimbs];  // table[i] = base^i in Montgomery form
  Limb acc[kMaxLimbs];
  Limb picked[kMaxLimbs];
};

// The window of exponent bits [pos, pos + kWindowBits), as a number. pos is public.
Limb WindowAt(const Limb* e, size_t en, size_t pos) {
  Limb window = 0;
  for (size_t k = kWindowBits; k-- > 0;) {
    const size_t bit = pos + k;
    const Limb limb = bit / kLimbBits < en ? e[bit / kLimbBits] : 0;
    window = (window << 1) | ((limb >> (bit % kLimbBits)) & 1);
  }
  return window;
}

// Two limbs per operation: SSE2 on x86-64, what the target has elsewhere.
typedef Limb LimbPair __attribute__((vector_size(2 * sizeof(Limb))));

// out = table[index], reading every entry so that the access pattern does not show index. Each
// pair of limbs gathers all entries in a register under per-entry masks; rows are read in
// pairs, so a row of odd length must be zero beyond its last limb, and out must hold n + 1.
void LookUp(Limb* out, const Limb (*table)[kMaxLimbs], Limb index, size_t n) {
  LimbPair masks[kTableSize];
  for (size_t i = 0; i < kTableSize; ++i) {
    const Limb mask = MaskEqual(Limb(i), index);
    masks[i] = LimbPair{mask, mask};
  }
  const size_t pairs = (n + 1) / 2;
  for (size_t j = 0; j < pairs; ++j) {
    LimbPair acc = {0, 0};
    for (size_t i = 0; i < kTableSize; ++i) {
      LimbPair entry;
      std::memcpy(&entry, &table[i][2 * j], sizeof(entry));
      acc |= entry & masks[i];
    }
    std::memcpy(&out[2 * j], &acc, sizeof(acc));
  }
}

}  // namespace

void ModExpConstTime(Limb* r, const Limb* base, const Limb* e, size_t en, size_t expBits,
                     const MontgomeryModulus& mod) {
  const size_t n = mod.n;
  ExpScratch s{};  // rows zero beyond n for the paired reads of LookUp
  WipeOnExit<ExpScratch> wipe(s);

  Limb one[kMaxLimbs];
  Zero(one, n);
  one[0] = 1;
  ToMontgomery(s.table[0], one, mod);
  ToMontgomery(s.table[1], base, mod);
  for (size_t i = 2; i < kTableSize; ++i) MontMul(s.table[i], s.table[i - 1], s.table[1], mod);

  // Invariant: acc = base^(e >> pos) in Montgomery form, pos a multiple of the window width.
  size_t pos = (expBits + kWindowBits - 1) / kWindowBits * kWindowBits;
  Copy(s.acc, s.table[0], n);
  if (pos > 0) {
    pos -= kWindowBits;
    LookUp(s.acc, s.table, WindowAt(e, en, pos), n);
  }
  while (pos > 0) {
    pos -= kWindowBits;
    for (size_t k = 0; k < kWindowBits; ++k) MontSqr(s.acc, s.acc, mod);
    LookUp(s.picked, s.table, WindowAt(e, en, pos), n);
    MontMul(s.acc, s.acc, s.picked, mod);
  }
  FromMontgomery(r, s.acc, mod);
}

void ModExpConstTimePair(Limb* const r[2], const Limb* const base[2], const Limb* const e[2], size_t en,
                         size_t expBits, const MontgomeryModulus* const mod[2]) {
  if (ActiveMontKernel() == MontKernel::Ifma && mod[0]->n <= kMaxHalfLimbs && mod[1]->n <= kMaxHalfLimbs) {
    ModExpPairIfma(r, base, e, en, expBits, mod);
    return;
  }
  for (size_t k = 0; k < 2; ++k) ModExpConstTime(r[k], base[k], e[k], en, expBits, *mod[k]);
}

}  // namespace vesk::mp
