#pragma once
// The rows of the ADX Montgomery kernels for a limb count N known at compile time, each one
// unrolled run of mulx/adcx/adox, shared by the multiplication and the squaring. x86-64 only;
// include only where the functions can be compiled for BMI2 and ADX.

#include <utility>

#include "libvesk/src/crypto/force_inline.h"
#include "libvesk/src/crypto/limb_fixed.h"
#include "libvesk/src/crypto/limbs.h"

#define VESK_ADX_INLINE __attribute__((target("bmi2,adx"))) VESK_FORCE_INLINE

namespace vesk::mp::adx {

// t[0..N) += a[0..N) * b; returns the carry limb. Exact: t + a * b < 2^(64(N+1)), so the carry
// fits one limb. CF carries the low halves into t, OF the previous high half; mulx touches
// neither flag, so both chains run interleaved through one unrolled pass. The high halves go
// to two registers in turn, so that none has to be moved aside.
template <size_t N>
VESK_ADX_INLINE Limb AddMulRow(Limb* t, const Limb* a, Limb b) {
  Limb low, highEven, carry;           // carry: the high half of the odd products, then the carry out
  asm("xorl %k[carry], %k[carry]\n\t"  // no high half yet; clears CF and OF
      ".set vesk_row_offset, 0\n\t"
      ".rept %c[n] >> 1\n\t"
      "mulxq vesk_row_offset(%[a]), %[low], %[highEven]\n\t"
      "adcxq vesk_row_offset(%[t]), %[low]\n\t"
      "adoxq %[carry], %[low]\n\t"
      "movq %[low], vesk_row_offset(%[t])\n\t"
      "mulxq vesk_row_offset + 8(%[a]), %[low], %[carry]\n\t"
      "adcxq vesk_row_offset + 8(%[t]), %[low]\n\t"
      "adoxq %[highEven], %[low]\n\t"
      "movq %[low], vesk_row_offset + 8(%[t])\n\t"
      ".set vesk_row_offset, vesk_row_offset + 16\n\t"
      ".endr\n\t"
      ".if %c[n] & 1\n\t"
      "mulxq vesk_row_offset(%[a]), %[low], %[highEven]\n\t"
      "adcxq vesk_row_offset(%[t]), %[low]\n\t"
      "adoxq %[carry], %[low]\n\t"
      "movq %[low], vesk_row_offset(%[t])\n\t"
      "movq %[highEven], %[carry]\n\t"
      ".endif\n\t"
      "movl $0, %k[low]\n\t"  // mov leaves the flags alone
      "adcxq %[low], %[carry]\n\t"
      "adoxq %[low], %[carry]\n\t"
      : [carry] "=&r"(carry), [low] "=&r"(low), [highEven] "=&r"(highEven)
      : [t] "r"(t), [a] "r"(a), "d"(b), [n] "i"(N)
      : "cc", "memory");
  return carry;
}

// t[0..N) = a[0..N) * b; returns the carry limb. One carry chain: each low half plus the
// previous high half; the first row of a product, so that t need not be cleared first.
template <size_t N>
VESK_ADX_INLINE Limb MulRow(Limb* t, const Limb* a, Limb b) {
  Limb low, highEven, carry;           // as in AddMulRow
  asm("xorl %k[carry], %k[carry]\n\t"  // no high half yet; clears CF
      ".set vesk_row_offset, 0\n\t"
      ".rept %c[n] >> 1\n\t"
      "mulxq vesk_row_offset(%[a]), %[low], %[highEven]\n\t"
      "adcxq %[carry], %[low]\n\t"
      "movq %[low], vesk_row_offset(%[t])\n\t"
      "mulxq vesk_row_offset + 8(%[a]), %[low], %[carry]\n\t"
      "adcxq %[highEven], %[low]\n\t"
      "movq %[low], vesk_row_offset + 8(%[t])\n\t"
      ".set vesk_row_offset, vesk_row_offset + 16\n\t"
      ".endr\n\t"
      ".if %c[n] & 1\n\t"
      "mulxq vesk_row_offset(%[a]), %[low], %[highEven]\n\t"
      "adcxq %[carry], %[low]\n\t"
      "movq %[low], vesk_row_offset(%[t])\n\t"
      "movq %[highEven], %[carry]\n\t"
      ".endif\n\t"
      "movl $0, %k[low]\n\t"  // mov leaves the flags alone
      "adcxq %[low], %[carry]\n\t"
      : [carry] "=&r"(carry), [low] "=&r"(low), [highEven] "=&r"(highEven)
      : [t] "r"(t), [a] "r"(a), "d"(b), [n] "i"(N)
      : "cc", "memory");
  return carry;
}

// t[0..N) += c[0..N); returns the carry out (0 or 1). One adc chain.
template <size_t N>
VESK_ADX_INLINE Limb AddRow(Limb* t, const Limb* c) {
  Limb carry;
  asm("xorl %k[carry], %k[carry]\n\t"  // clears CF
      ".set vesk_add_offset, 0\n\t"
      ".rept %c[n]\n\t"
      "movq vesk_add_offset(%[c]), %%r8\n\t"
      "adcq %%r8, vesk_add_offset(%[t])\n\t"
      ".set vesk_add_offset, vesk_add_offset + 8\n\t"
      ".endr\n\t"
      "adcl %k[carry], %k[carry]\n\t"  // 0 + 0 + CF
      : [carry] "=&r"(carry)
      : [t] "r"(t), [c] "r"(c), [n] "i"(N)
      : "r8", "cc", "memory");
  return carry;
}

// The reduction for N >= 8 limbs with the lowest 8 limbs a row works on held in registers, a
// window that moves up one limb per row: only the limbs above it are loaded and stored inside
// the rows (none for N = 8). One row: q = w0 * m0inv; q * m added to the window and to the
// N - 8 limbs at `tail` above it, in one run of both carry chains, which clears w0; returns the
// row's carry, the limb for the position above the row.
template <size_t N>
VESK_ADX_INLINE Limb ReduceRowInWindow(Limb& w0, Limb& w1, Limb& w2, Limb& w3, Limb& w4, Limb& w5, Limb& w6, Limb& w7,
                                       Limb* tail, const Limb* m, Limb m0inv) {
  static_assert(N >= 8);
  Limb low, highEven, highOdd;
  asm("movq %[w0], %%rdx\n\t"
      "imulq %[m0inv], %%rdx\n\t"  // q, which clears w0
      "xorl %k[low], %k[low]\n\t"  // clears CF and OF
      "mulxq (%[m]), %[low], %[highEven]\n\t"
      "adcxq %[low], %[w0]\n\t"
      "mulxq 8(%[m]), %[low], %[highOdd]\n\t"
      "adcxq %[low], %[w1]\n\t"
      "adoxq %[highEven], %[w1]\n\t"
      "mulxq 16(%[m]), %[low], %[highEven]\n\t"
      "adcxq %[low], %[w2]\n\t"
      "adoxq %[highOdd], %[w2]\n\t"
      "mulxq 24(%[m]), %[low], %[highOdd]\n\t"
      "adcxq %[low], %[w3]\n\t"
      "adoxq %[highEven], %[w3]\n\t"
      "mulxq 32(%[m]), %[low], %[highEven]\n\t"
      "adcxq %[low], %[w4]\n\t"
      "adoxq %[highOdd], %[w4]\n\t"
      "mulxq 40(%[m]), %[low], %[highOdd]\n\t"
      "adcxq %[low], %[w5]\n\t"
      "adoxq %[highEven], %[w5]\n\t"
      "mulxq 48(%[m]), %[low], %[highEven]\n\t"
      "adcxq %[low], %[w6]\n\t"
      "adoxq %[highOdd], %[w6]\n\t"
      "mulxq 56(%[m]), %[low], %[highOdd]\n\t"
      "adcxq %[low], %[w7]\n\t"
      "adoxq %[highEven], %[w7]\n\t"
      ".set vesk_tail_offset, 0\n\t"
      ".rept %c[tailLimbs] >> 1\n\t"
      "mulxq 64 + vesk_tail_offset(%[m]), %[low], %[highEven]\n\t"
      "adcxq vesk_tail_offset(%[tail]), %[low]\n\t"
      "adoxq %[highOdd], %[low]\n\t"
      "movq %[low], vesk_tail_offset(%[tail])\n\t"
      "mulxq 72 + vesk_tail_offset(%[m]), %[low], %[highOdd]\n\t"
      "adcxq vesk_tail_offset + 8(%[tail]), %[low]\n\t"
      "adoxq %[highEven], %[low]\n\t"
      "movq %[low], vesk_tail_offset + 8(%[tail])\n\t"
      ".set vesk_tail_offset, vesk_tail_offset + 16\n\t"
      ".endr\n\t"
      ".if %c[tailLimbs] & 1\n\t"
      "mulxq 64 + vesk_tail_offset(%[m]), %[low], %[highEven]\n\t"
      "adcxq vesk_tail_offset(%[tail]), %[low]\n\t"
      "adoxq %[highOdd], %[low]\n\t"
      "movq %[low], vesk_tail_offset(%[tail])\n\t"
      "movq %[highEven], %[highOdd]\n\t"
      ".endif\n\t"
      "movl $0, %k[low]\n\t"  // mov leaves the flags alone
      "adcxq %[low], %[highOdd]\n\t"
      "adoxq %[low], %[highOdd]\n\t"
      : [w0] "+r"(w0), [w1] "+r"(w1), [w2] "+r"(w2), [w3] "+r"(w3), [w4] "+r"(w4), [w5] "+r"(w5), [w6] "+r"(w6),
        [w7] "+r"(w7), [low] "=&r"(low), [highEven] "=&r"(highEven), [highOdd] "=&r"(highOdd)
      : [m] "r"(m), [tail] "r"(tail), [m0inv] "m"(m0inv), [tailLimbs] "i"(N - 8)
      : "rdx", "cc", "memory");
  return highOdd;
}

// Row I: the window holds the positions I..I+7, position p in w[p % 8]. The cleared limb then
// takes position I + 8, which this row has just written (or, for N = 8, no row has reached).
template <size_t N, size_t I>
VESK_ADX_INLINE void WindowRow(Limb (&w)[8], Limb* carries, Limb* t, const Limb* m, Limb m0inv) {
  carries[I] = ReduceRowInWindow<N>(w[I % 8], w[(I + 1) % 8], w[(I + 2) % 8], w[(I + 3) % 8], w[(I + 4) % 8],
                                    w[(I + 5) % 8], w[(I + 6) % 8], w[(I + 7) % 8], t + I + 8, m, m0inv);
  w[I % 8] = t[I + 8];
}

// t[N..N+8) = the window. Constant indexes only, so that the window stays in registers.
template <size_t N, size_t... K>
VESK_ADX_INLINE void StoreWindow(Limb* t, const Limb (&w)[8], std::index_sequence<K...>) {
  ((t[N + K] = w[(N + K) % 8]), ...);
}

// As ReduceRows. After the last row the window holds the positions N..N+7.
template <size_t N, size_t... I>
VESK_ADX_INLINE Limb ReduceRowsInWindow(Limb* t, const Limb* m, Limb m0inv, std::index_sequence<I...>) {
  Limb w[8] = {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]};
  Limb carries[N];
  (WindowRow<N, I>(w, carries, t, m, m0inv), ...);
  StoreWindow<N>(t, w, std::make_index_sequence<8>{});
  return AddRow<N>(t + N, carries);
}

// Montgomery reduction of the 2N-limb t in place, N rows: row i adds q * m at limb i, q chosen
// to clear t[i]. A row's carry belongs at limb i + N, above every limb a later row reads q
// from, and every row's window plus q * m stays below 2^(64(N+1)): so the carries are kept
// aside and added once at the end, instead of each row rippling its own into the limbs above.
// Returns the overflow of that addition: the result is over * R + t[N..2N).
template <size_t N>
VESK_ADX_INLINE Limb ReduceRows(Limb* t, const Limb* m, Limb m0inv) {
  if constexpr (N >= 8) {
    return ReduceRowsInWindow<N>(t, m, m0inv, std::make_index_sequence<N>{});
  } else {
    Limb carries[N];
    VESK_UNROLL
    for (size_t i = 0; i < N; ++i) carries[i] = AddMulRow<N>(t + i, m, t[i] * m0inv);
    return AddRow<N>(t + N, carries);
  }
}

// Two independent reductions row by row in turn. Each row waits for the one before (its q is
// read from the limb that row wrote); the other reduction's row fills that wait.
template <size_t N>
VESK_ADX_INLINE void ReduceRowsPair(Limb* const t[2], const Limb* const m[2], const Limb m0inv[2], Limb over[2]) {
  if constexpr (N >= 8) {  // two windows do not fit the registers; the processor overlaps the two
    over[0] = ReduceRows<N>(t[0], m[0], m0inv[0]);
    over[1] = ReduceRows<N>(t[1], m[1], m0inv[1]);
  } else {
    Limb carries[2][N];
    VESK_UNROLL
    for (size_t i = 0; i < N; ++i) {
      carries[0][i] = AddMulRow<N>(t[0] + i, m[0], t[0][i] * m0inv[0]);
      carries[1][i] = AddMulRow<N>(t[1] + i, m[1], t[1][i] * m0inv[1]);
    }
    over[0] = AddRow<N>(t[0] + N, carries[0]);
    over[1] = AddRow<N>(t[1] + N, carries[1]);
  }
}

// r = (over * R + t) mod m for over * R + t < 2m: the subtraction as one sbb chain, then a
// masked choice (no branch, no secret index). r may alias t.
template <size_t N>
VESK_ADX_INLINE void SubtractModulusOnce(Limb* r, const Limb* t, Limb over, const Limb* m) {
  Limb reduced[N];
  Limb keep;  // all ones when t - m borrows past over: t is already below m
  asm("movq (%[t]), %%r8\n\t"
      "subq (%[m]), %%r8\n\t"
      "movq %%r8, (%[reduced])\n\t"
      ".set vesk_sub_offset, 8\n\t"
      ".rept %c[n] - 1\n\t"
      "movq vesk_sub_offset(%[t]), %%r8\n\t"
      "sbbq vesk_sub_offset(%[m]), %%r8\n\t"
      "movq %%r8, vesk_sub_offset(%[reduced])\n\t"
      ".set vesk_sub_offset, vesk_sub_offset + 8\n\t"
      ".endr\n\t"
      "sbbq $0, %[over]\n\t"
      "sbbq %[keep], %[keep]\n\t"
      : [keep] "=&r"(keep), [over] "+r"(over)
      : [t] "r"(t), [m] "r"(m), [reduced] "r"(reduced), [n] "i"(N)
      : "r8", "cc", "memory");
  SelectFixed<N>(r, t, reduced, keep);
}

}  // namespace vesk::mp::adx
