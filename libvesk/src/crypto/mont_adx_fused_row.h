#pragma once
// One row of a Montgomery multiplication that adds a * b[i] and q * m to t and shifts it down
// a limb in the same pass: each limb of t is loaded once and stored once per row, where a
// product row followed by a reduction row passes over t twice. x86-64 only; include only where
// the functions can be compiled for BMI2 and ADX.

#include "libvesk/src/crypto/mont_adx_rows.h"

namespace vesk::mp::adx {

// The fused row walks t in blocks of four limbs: the whole block is in registers while both
// products are added, so both carry chains (CF, OF) close at the end of a block and the two
// carry limbs go on to the next block in registers.
constexpr bool FusedRowFits(size_t n) { return n % 4 == 0; }

// t[-1..N] = (t[0..N] + a * b + q * m) / 2^64 for q = (t[0] + a[0] * b) * m0inv mod 2^64, with
// top = t[N]. t[-1] is scratch: the shifted-out limb (zero) lands there. Exact: every block of
// four limbs plus its two products and carry limbs stays below 2^320.
template <size_t N>
VESK_ADX_INLINE void FusedMulReduceRow(Limb* t, Limb& top, const Limb* a, Limb b, const Limb* m, Limb q) {
  static_assert(FusedRowFits(N));
  Limb r0, r1, r2, r3, low, highEven, highOdd, carryA, carryM;
  asm("xorl %k[carryA], %k[carryA]\n\t"
      "xorl %k[carryM], %k[carryM]\n\t"
      ".set vesk_fused_offset, 0\n\t"
      ".rept %c[n] >> 2\n\t"
      // r0..r3, carryA = t[block] + a[block] * b + carryA; clears CF and OF first
      "movq %[b], %%rdx\n\t"
      "xorl %k[low], %k[low]\n\t"
      "mulxq vesk_fused_offset(%[a]), %[r0], %[highEven]\n\t"
      "adcxq vesk_fused_offset(%[t]), %[r0]\n\t"
      "adoxq %[carryA], %[r0]\n\t"
      "mulxq vesk_fused_offset + 8(%[a]), %[r1], %[highOdd]\n\t"
      "adcxq vesk_fused_offset + 8(%[t]), %[r1]\n\t"
      "adoxq %[highEven], %[r1]\n\t"
      "mulxq vesk_fused_offset + 16(%[a]), %[r2], %[highEven]\n\t"
      "adcxq vesk_fused_offset + 16(%[t]), %[r2]\n\t"
      "adoxq %[highOdd], %[r2]\n\t"
      "mulxq vesk_fused_offset + 24(%[a]), %[r3], %[carryA]\n\t"
      "adcxq vesk_fused_offset + 24(%[t]), %[r3]\n\t"
      "adoxq %[highEven], %[r3]\n\t"
      "adcxq %[low], %[carryA]\n\t"  // low is still zero
      "adoxq %[low], %[carryA]\n\t"
      // r0..r3, carryM = r0..r3 + m[block] * q + carryM; CF and OF are clear again
      "movq %[q], %%rdx\n\t"
      "mulxq vesk_fused_offset(%[m]), %[low], %[highEven]\n\t"
      "adcxq %[low], %[r0]\n\t"
      "adoxq %[carryM], %[r0]\n\t"
      "mulxq vesk_fused_offset + 8(%[m]), %[low], %[highOdd]\n\t"
      "adcxq %[low], %[r1]\n\t"
      "adoxq %[highEven], %[r1]\n\t"
      "mulxq vesk_fused_offset + 16(%[m]), %[low], %[highEven]\n\t"
      "adcxq %[low], %[r2]\n\t"
      "adoxq %[highOdd], %[r2]\n\t"
      "mulxq vesk_fused_offset + 24(%[m]), %[low], %[carryM]\n\t"
      "adcxq %[low], %[r3]\n\t"
      "adoxq %[highEven], %[r3]\n\t"
      "movl $0, %k[low]\n\t"  // mov leaves the flags alone
      "adcxq %[low], %[carryM]\n\t"
      "adoxq %[low], %[carryM]\n\t"
      // shifted down one limb
      "movq %[r0], vesk_fused_offset - 8(%[t])\n\t"
      "movq %[r1], vesk_fused_offset(%[t])\n\t"
      "movq %[r2], vesk_fused_offset + 8(%[t])\n\t"
      "movq %[r3], vesk_fused_offset + 16(%[t])\n\t"
      ".set vesk_fused_offset, vesk_fused_offset + 32\n\t"
      ".endr\n\t"
      // t[N - 1], top = top + carryA + carryM
      "xorl %k[low], %k[low]\n\t"
      "addq %[carryA], %[top]\n\t"
      "adcq $0, %[low]\n\t"
      "addq %[carryM], %[top]\n\t"
      "adcq $0, %[low]\n\t"
      "movq %[top], vesk_fused_offset - 8(%[t])\n\t"
      "movq %[low], %[top]\n\t"
      : [r0] "=&r"(r0), [r1] "=&r"(r1), [r2] "=&r"(r2), [r3] "=&r"(r3), [low] "=&r"(low),
        [highEven] "=&r"(highEven), [highOdd] "=&r"(highOdd), [carryA] "=&r"(carryA),
        [carryM] "=&r"(carryM), [top] "+r"(top)
      : [t] "r"(t), [a] "r"(a), [m] "r"(m), [b] "m"(b), [q] "m"(q), [n] "i"(N)
      : "rdx", "cc", "memory");
}

}  // namespace vesk::mp::adx
