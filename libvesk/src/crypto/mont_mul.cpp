// Montgomery multiplication, operand scanning with the reduction folded into the same pass.
#include "libvesk/src/crypto/length_dispatch.h"
#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/mont_kernel.h"
#include "libvesk/src/crypto/mont_mul_adx.h"
#include "libvesk/src/crypto/montgomery.h"

namespace vesk::mp {
namespace {

using MulFn = void (*)(Limb*, const Limb*, const Limb*, const Limb*, Limb);

template <size_t N>
struct MontMulKernel {
  static void Run(Limb* r, const Limb* a, const Limb* b, const Limb* m, Limb m0inv) {
    // Invariant after the pass for b[i]: t * 2^(64(i+1)) = a * (b mod 2^(64(i+1))) + q * m for
    // some q < 2^(64(i+1)), hence t < a + m < 2R: t fits N + 1 limbs with t[N] <= 1.
    Limb t[N + 1] = {};
    for (size_t i = 0; i < N; ++i) {
      const Limb bi = b[i];
      // Column 0: u = t[0] + a[0] * b[i]; q makes u + q * m[0] divisible by 2^64.
      WideLimb product = WideLimb(a[0]) * bi + t[0];
      Limb productCarry = Limb(product >> kLimbBits);
      const Limb q = Limb(product) * m0inv;
      WideLimb reduction = WideLimb(q) * m[0] + Limb(product);  // low limb is zero
      Limb reductionCarry = Limb(reduction >> kLimbBits);
      for (size_t j = 1; j < N; ++j) {
        // Each sum is at most (2^64-1)^2 + 2 (2^64-1) = 2^128 - 1: no overflow.
        product = WideLimb(a[j]) * bi + t[j] + productCarry;
        productCarry = Limb(product >> kLimbBits);
        reduction = WideLimb(q) * m[j] + Limb(product) + reductionCarry;
        reductionCarry = Limb(reduction >> kLimbBits);
        t[j - 1] = Limb(reduction);  // shifted down one limb: the division by 2^64
      }
      const WideLimb top = WideLimb(t[N]) + productCarry + reductionCarry;
      t[N - 1] = Limb(top);
      t[N] = Limb(top >> kLimbBits);
    }
    // a < R and b < m give t < a * b / R + m < 2m: one conditional subtraction.
    Limb reduced[N];
    const Limb borrow = Sub(reduced, t, m, N);
    Select(r, reduced, t, N, MaskFromBit(t[N] | (borrow ^ 1)));
  }
};

}  // namespace

void MontMulPortable(Limb* r, const Limb* a, const Limb* b, const MontgomeryModulus& mod) {
  kKernelTable<MulFn, MontMulKernel>[mod.n - 1](r, a, b, mod.m, mod.m0inv);
}

void MontMul(Limb* r, const Limb* a, const Limb* b, const MontgomeryModulus& mod) {
  if (ActiveMontKernel() != MontKernel::Portable) {
    MontMulAdx(r, a, b, mod);
  } else {
    MontMulPortable(r, a, b, mod);
  }
}

}  // namespace vesk::mp
