// Montgomery squaring for x86-64 with BMI2 and ADX: each cross product once, the doubling and
// the squares in one pass with two carry chains, then the reduction rows of the multiplication.
#include "libvesk/src/crypto/length_dispatch.h"
#include "libvesk/src/crypto/mont_mul_adx.h"

#if defined(__x86_64__)

#include <utility>

#include "libvesk/src/crypto/mont_adx_rows.h"

namespace vesk::mp {
namespace {

// Cross products a[i] * a[j], i < j: row 0 writes a[1..N) * a[0] at limb 1; row i > 0 adds
// a[i+1..N) * a[i] at limb 2i + 1, over limbs row i - 1 wrote, and ends at limb i + N - 1.
// The carry of row i goes into limb i + N, which no earlier row reached. Limbs 0 and 2N - 1
// hold no cross product.
template <size_t N, size_t... I>
VESK_ADX_INLINE void CrossProducts(Limb* t, const Limb* a, std::index_sequence<0, I...>) {
  t[0] = 0;
  t[N] = adx::MulRow<N - 1>(t + 1, a + 1, a[0]);
  ((t[I + N] = adx::AddMulRow<N - 1 - I>(t + 2 * I + 1, a + I + 1, a[I])), ...);
  t[2 * N - 1] = 0;
}

template <size_t N>
VESK_ADX_INLINE void CrossProducts(Limb* t, const Limb*, std::index_sequence<>) {
  t[0] = 0;
  t[1] = 0;
}

// t = 2t + the squares a[i]^2 at limb 2i: CF carries the doubling, OF the squares. The sum is
// a^2 < 2^(128N), so both chains end without a carry.
template <size_t N>
VESK_ADX_INLINE void DoubleAndAddSquares(Limb* t, const Limb* a) {
  asm("xorl %%r10d, %%r10d\n\t"  // clears CF and OF
      ".set vesk_sqr_a, 0\n\t"
      ".set vesk_sqr_t, 0\n\t"
      ".rept %c[n]\n\t"
      "movq vesk_sqr_a(%[a]), %%rdx\n\t"
      "mulxq %%rdx, %%r8, %%r9\n\t"
      "movq vesk_sqr_t(%[t]), %%r10\n\t"
      "adcxq %%r10, %%r10\n\t"
      "adoxq %%r8, %%r10\n\t"
      "movq %%r10, vesk_sqr_t(%[t])\n\t"
      "movq vesk_sqr_t + 8(%[t]), %%r11\n\t"
      "adcxq %%r11, %%r11\n\t"
      "adoxq %%r9, %%r11\n\t"
      "movq %%r11, vesk_sqr_t + 8(%[t])\n\t"
      ".set vesk_sqr_a, vesk_sqr_a + 8\n\t"
      ".set vesk_sqr_t, vesk_sqr_t + 16\n\t"
      ".endr\n\t"
      :
      : [t] "r"(t), [a] "r"(a), [n] "i"(N)
      : "rdx", "r8", "r9", "r10", "r11", "cc", "memory");
}

// t = a^2, 2N limbs.
template <size_t N>
VESK_ADX_INLINE void Square(Limb* t, const Limb* a) {
  CrossProducts<N>(t, a, std::make_index_sequence<N - 1>{});
  DoubleAndAddSquares<N>(t, a);
}

template <size_t N>
struct MontSqrAdxKernel {
  __attribute__((target("bmi2,adx"))) static void Run(Limb* r, const Limb* a, const Limb* m, Limb m0inv) {
    Limb t[2 * N];
    Square<N>(t, a);
    // (a^2 + Q * m) / R < m + m for a < m: one conditional subtraction.
    const Limb over = adx::ReduceRows<N>(t, m, m0inv);
    adx::SubtractModulusOnce<N>(r, t + N, over, m);
  }
};

template <size_t N>
struct MontSqrAdxPairKernel {
  __attribute__((target("bmi2,adx"))) static void Run(Limb* const r[2], const Limb* const a[2], const Limb* const m[2],
                                                      const Limb m0inv[2]) {
    Limb t0[2 * N], t1[2 * N];
    Limb* const t[2] = {t0, t1};
    Square<N>(t0, a[0]);
    Square<N>(t1, a[1]);
    Limb over[2];
    adx::ReduceRowsPair<N>(t, m, m0inv, over);
    adx::SubtractModulusOnce<N>(r[0], t0 + N, over[0], m[0]);
    adx::SubtractModulusOnce<N>(r[1], t1 + N, over[1], m[1]);
  }
};

using SqrFn = void (*)(Limb*, const Limb*, const Limb*, Limb);

}  // namespace

void MontSqrAdx(Limb* r, const Limb* a, const MontgomeryModulus& mod) {
  kKernelTable<SqrFn, MontSqrAdxKernel>[mod.n - 1](r, a, mod.m, mod.m0inv);
}

AdxSqrPairFn AdxSqrPairKernel(size_t n) { return kKernelTable<AdxSqrPairFn, MontSqrAdxPairKernel>[n - 1]; }

}  // namespace vesk::mp

#else

namespace vesk::mp {

void MontSqrAdx(Limb*, const Limb*, const MontgomeryModulus&) {}

AdxSqrPairFn AdxSqrPairKernel(size_t) { return nullptr; }

}  // namespace vesk::mp

#endif
