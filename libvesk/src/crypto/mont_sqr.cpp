// Montgomery squaring: the full square with each cross product computed once, then a
// separate word-by-word reduction.
#include "libvesk/src/crypto/length_dispatch.h"
#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/mont_kernel.h"
#include "libvesk/src/crypto/mont_mul_adx.h"
#include "libvesk/src/crypto/montgomery.h"

namespace vesk::mp {
namespace {

using SqrFn = void (*)(Limb*, const Limb*, const Limb*, Limb);

template <size_t N>
struct MontSqrKernel {
  static void Run(Limb* r, const Limb* a, const Limb* m, Limb m0inv) {
    Limb t[2 * N] = {};
    // Cross products a[i] * a[j], i < j. Row i ends at limb i + N - 1 with its carry in i + N,
    // a limb no earlier row reached; each step is at most 2^128 - 1.
    for (size_t i = 0; i + 1 < N; ++i) {
      WideLimb carry = 0;
      for (size_t j = i + 1; j < N; ++j) {
        carry += WideLimb(a[i]) * a[j] + t[i + j];
        t[i + j] = Limb(carry);
        carry >>= kLimbBits;
      }
      t[i + N] = Limb(carry);
    }
    // Doubled cross products plus the squares a[i]^2 give a^2 < 2^(128N): the shift loses
    // nothing (the cross sum is below a^2 / 2) and the final carry is zero.
    Limb shiftedOut = 0;
    WideLimb carry = 0;
    for (size_t i = 0; i < N; ++i) {
      const WideLimb square = WideLimb(a[i]) * a[i];
      const Limb low = (t[2 * i] << 1) | shiftedOut;
      const Limb high = (t[2 * i + 1] << 1) | (t[2 * i] >> (kLimbBits - 1));
      shiftedOut = t[2 * i + 1] >> (kLimbBits - 1);
      carry += WideLimb(low) + Limb(square);
      t[2 * i] = Limb(carry);
      carry >>= kLimbBits;
      carry += WideLimb(high) + Limb(square >> kLimbBits);
      t[2 * i + 1] = Limb(carry);
      carry >>= kLimbBits;
    }
    // Reduction: row i adds q * m at limb i, clearing t[i]. Its carry lands in limb i + N
    // together with `over`, the overflow of that limb left by row i - 1.
    Limb over = 0;
    for (size_t i = 0; i < N; ++i) {
      const Limb q = t[i] * m0inv;
      WideLimb rowCarry = 0;
      for (size_t j = 0; j < N; ++j) {
        rowCarry += WideLimb(q) * m[j] + t[i + j];
        t[i + j] = Limb(rowCarry);
        rowCarry >>= kLimbBits;
      }
      const WideLimb top = WideLimb(t[i + N]) + Limb(rowCarry) + over;
      t[i + N] = Limb(top);
      over = Limb(top >> kLimbBits);
    }
    // The result t[N..2N) + over * R equals (a^2 + Q m) / R < m + m for a < m.
    Limb reduced[N];
    const Limb borrow = Sub(reduced, t + N, m, N);
    Select(r, reduced, t + N, N, MaskFromBit(over | (borrow ^ 1)));
  }
};

}  // namespace

void MontSqrPortable(Limb* r, const Limb* a, const MontgomeryModulus& mod) {
  kKernelTable<SqrFn, MontSqrKernel>[mod.n - 1](r, a, mod.m, mod.m0inv);
}

void MontSqr(Limb* r, const Limb* a, const MontgomeryModulus& mod) {
  if (ActiveMontKernel() != MontKernel::Portable) {
    MontSqrAdx(r, a, mod);
  } else {
    MontSqrPortable(r, a, mod);
  }
}

}  // namespace vesk::mp
