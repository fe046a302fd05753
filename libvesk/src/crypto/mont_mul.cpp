// Montgomery multiplication in compiled C, product scanning with the reduction folded in.
#include "libvesk/src/crypto/length_dispatch.h"
#include "libvesk/src/crypto/column_sum.h"
#include "libvesk/src/crypto/limb_fixed.h"
#include "libvesk/src/crypto/mont_kernel.h"
#include "libvesk/src/crypto/mont_mul_adx.h"
#include "libvesk/src/crypto/montgomery.h"

namespace vesk::mp {
namespace {

using MulFn = void (*)(Limb*, const Limb*, const Limb*, const Limb*, Limb);

// Finely integrated product scanning: column k of the result sums a[j] * b[k - j] and
// q[j] * m[k - j] in registers; q[k] is chosen to clear column k (k < N), and columns N..2N-1
// are the result. No column sum exceeds three limbs: each holds at most 2N products below 2^128.
template <size_t N>
struct MontMulKernel {
  static void Run(Limb* r, const Limb* a, const Limb* b, const Limb* m, Limb m0inv) {
    Limb q[N];
    Limb t[N + 1];
    ColumnSum sum;
    for (size_t k = 0; k < N; ++k) {
      VESK_UNROLL
      for (size_t j = 0; j < k; ++j) {
        sum.AddProduct(a[j], b[k - j]);
        sum.AddProduct(q[j], m[k - j]);
      }
      sum.AddProduct(a[k], b[0]);
      q[k] = sum.Low() * m0inv;
      sum.AddProduct(q[k], m[0]);  // the low limb becomes zero
      sum.Shift();
    }
    for (size_t k = N; k < 2 * N; ++k) {
      VESK_UNROLL
      for (size_t j = k - N + 1; j < N; ++j) {
        sum.AddProduct(a[j], b[k - j]);
        sum.AddProduct(q[j], m[k - j]);
      }
      t[k - N] = sum.Shift();
    }
    t[N] = sum.Low();
    // a < R and b < m give t < a * b / R + m < 2m: one conditional subtraction.
    SubtractModulusOnce<N>(r, t, t[N], m);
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
