// Montgomery multiplication by separated operand scanning: the full product a * b by rows,
// then the reduction by rows, each row one run of mulx/adcx/adox.
#include "libvesk/src/crypto/mont_mul_adx.h"

#include "libvesk/src/crypto/length_dispatch.h"

#if defined(__x86_64__)
#include <cpuid.h>

#include "libvesk/src/crypto/mont_adx_rows.h"
#endif

namespace vesk::mp {

#if defined(__x86_64__)

namespace {

// Product: row 0 writes a * b[0]; row i adds a * b[i] at limb i, over limbs earlier rows
// wrote; its carry lands in limb i + N, which no earlier row reached.
template <size_t N>
VESK_ADX_INLINE void Product(Limb* t, const Limb* a, const Limb* b) {
  t[N] = adx::MulRow<N>(t, a, b[0]);
  for (size_t i = 1; i < N; ++i) t[i + N] = adx::AddMulRow<N>(t + i, a, b[i]);
}

template <size_t N>
struct MontMulAdxKernel {
  __attribute__((target("bmi2,adx"))) static void Run(Limb* r, const Limb* a, const Limb* b, const Limb* m,
                                                      Limb m0inv) {
    Limb t[2 * N];
    Product<N>(t, a, b);
    // (a * b + Q * m) / R < m + m for a < R, b < m: one conditional subtraction.
    const Limb over = adx::ReduceRows<N>(t, m, m0inv);
    adx::SubtractModulusOnce<N>(r, t + N, over, m);
  }
};

template <size_t N>
struct MontMulAdxPairKernel {
  __attribute__((target("bmi2,adx"))) static void Run(Limb* const r[2], const Limb* const a[2], const Limb* const b[2],
                                                      const Limb* const m[2], const Limb m0inv[2]) {
    Limb t0[2 * N], t1[2 * N];
    Limb* const t[2] = {t0, t1};
    Product<N>(t0, a[0], b[0]);
    Product<N>(t1, a[1], b[1]);
    Limb over[2];
    adx::ReduceRowsPair<N>(t, m, m0inv, over);
    adx::SubtractModulusOnce<N>(r[0], t0 + N, over[0], m[0]);
    adx::SubtractModulusOnce<N>(r[1], t1 + N, over[1], m[1]);
  }
};

using MulFn = void (*)(Limb*, const Limb*, const Limb*, const Limb*, Limb);

}  // namespace

bool AdxAvailable() {
  // CPUID leaf 7, subleaf 0: EBX bit 8 is BMI2 (mulx), bit 19 is ADX (adcx, adox).
  static const bool available = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
    return (ebx & (1u << 8)) != 0 && (ebx & (1u << 19)) != 0;
  }();
  return available;
}

void MontMulAdx(Limb* r, const Limb* a, const Limb* b, const MontgomeryModulus& mod) {
  kKernelTable<MulFn, MontMulAdxKernel>[mod.n - 1](r, a, b, mod.m, mod.m0inv);
}

AdxMulPairFn AdxMulPairKernel(size_t n) { return kKernelTable<AdxMulPairFn, MontMulAdxPairKernel>[n - 1]; }

#else

bool AdxAvailable() { return false; }

void MontMulAdx(Limb*, const Limb*, const Limb*, const MontgomeryModulus&) {}

AdxMulPairFn AdxMulPairKernel(size_t) { return nullptr; }

#endif

}  // namespace vesk::mp
