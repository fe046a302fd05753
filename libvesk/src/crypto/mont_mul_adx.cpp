// Montgomery multiplication by separated operand scanning: the full product a * b by rows,
// then the reduction by rows, each row one run of mulx/adcx/adox.
#include "libvesk/src/crypto/mont_mul_adx.h"

#include "libvesk/src/crypto/length_dispatch.h"
#include "libvesk/src/crypto/limb_arith.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace vesk::mp {

#if defined(__x86_64__)

namespace {

// t[0..N) += a[0..N) * b; returns the carry limb. Exact: t + a * b < 2^(64(N+1)), so the carry
// fits one limb. CF carries the low halves into t, OF the previous high half; mulx touches
// neither flag, so both chains run interleaved through one unrolled pass.
template <size_t N>
__attribute__((target("bmi2,adx"))) inline Limb AddMulRow(Limb* t, const Limb* a, Limb b) {
  Limb carry;
  asm("xorl %k[carry], %k[carry]\n\t"  // carry = 0; clears CF and OF
      ".set vesk_row_offset, 0\n\t"
      ".rept %c[n]\n\t"
      "mulxq vesk_row_offset(%[a]), %%r8, %%r9\n\t"
      "adcxq vesk_row_offset(%[t]), %%r8\n\t"
      "adoxq %[carry], %%r8\n\t"
      "movq %%r8, vesk_row_offset(%[t])\n\t"
      "movq %%r9, %[carry]\n\t"
      ".set vesk_row_offset, vesk_row_offset + 8\n\t"
      ".endr\n\t"
      "movl $0, %%r8d\n\t"  // mov leaves the flags alone
      "adcxq %%r8, %[carry]\n\t"
      "adoxq %%r8, %[carry]\n\t"
      : [carry] "=&r"(carry)
      : [t] "r"(t), [a] "r"(a), "d"(b), [n] "i"(N)
      : "r8", "r9", "cc", "memory");
  return carry;
}

template <size_t N>
struct MontMulAdxKernel {
  __attribute__((target("bmi2,adx"))) static void Run(Limb* r, const Limb* a, const Limb* b, const Limb* m,
                                                      Limb m0inv) {
    // Product: row i adds a * b[i] at limb i; its carry lands in limb i + N, which no earlier
    // row reached.
    Limb t[2 * N] = {};
    for (size_t i = 0; i < N; ++i) t[i + N] = AddMulRow<N>(t + i, a, b[i]);
    // Reduction: row i adds q * m at limb i, clearing t[i]. Its carry goes into limb i + N
    // with `over`, what overflowed from that limb in row i - 1.
    Limb over = 0;
    for (size_t i = 0; i < N; ++i) {
      const Limb q = t[i] * m0inv;
      const WideLimb top = WideLimb(t[i + N]) + AddMulRow<N>(t + i, m, q) + over;
      t[i + N] = Limb(top);
      over = Limb(top >> kLimbBits);
    }
    // (a * b + Q * m) / R < m + m for a < R, b < m: one conditional subtraction.
    Limb reduced[N];
    const Limb borrow = Sub(reduced, t + N, m, N);
    Select(r, reduced, t + N, N, MaskFromBit(over | (borrow ^ 1)));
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

#else

bool AdxAvailable() { return false; }

void MontMulAdx(Limb*, const Limb*, const Limb*, const MontgomeryModulus&) {}

#endif

}  // namespace vesk::mp
