// Montgomery squaring in compiled C: each cross product computed once, the reduction folded
// into the same product scan.
#include "libvesk/src/crypto/length_dispatch.h"
#include "libvesk/src/crypto/column_sum.h"
#include "libvesk/src/crypto/limb_fixed.h"
#include "libvesk/src/crypto/mont_kernel.h"
#include "libvesk/src/crypto/mont_mul_adx.h"
#include "libvesk/src/crypto/montgomery.h"

namespace vesk::mp {
namespace {

using SqrFn = void (*)(Limb*, const Limb*, const Limb*, Limb);

// Product scanning as in the multiplication; each column adds its cross products a[j] * a[k - j]
// (j < k - j) once and doubles them, then the square a[k/2]^2 of an even column.
template <size_t N>
struct MontSqrKernel {
  VESK_FORCE_INLINE static void AddSquareColumn(ColumnSum& sum, const Limb* a, size_t k, size_t first) {
    ColumnSum cross;
    VESK_UNROLL
    for (size_t j = first; j < k - j; ++j) cross.AddProduct(a[j], a[k - j]);
    sum.AddTwice(cross);
    if (k % 2 == 0) sum.AddProduct(a[k / 2], a[k / 2]);
  }

  static void Run(Limb* r, const Limb* a, const Limb* m, Limb m0inv) {
    Limb q[N];
    Limb t[N + 1];
    ColumnSum sum;
    for (size_t k = 0; k < N; ++k) {
      AddSquareColumn(sum, a, k, 0);
      VESK_UNROLL
      for (size_t j = 0; j < k; ++j) sum.AddProduct(q[j], m[k - j]);
      q[k] = sum.Low() * m0inv;
      sum.AddProduct(q[k], m[0]);  // the low limb becomes zero
      sum.Shift();
    }
    for (size_t k = N; k < 2 * N; ++k) {
      AddSquareColumn(sum, a, k, k - N + 1);
      VESK_UNROLL
      for (size_t j = k - N + 1; j < N; ++j) sum.AddProduct(q[j], m[k - j]);
      t[k - N] = sum.Shift();
    }
    t[N] = sum.Low();
    // The result t = (a^2 + Q m) / R < m + m for a < m.
    SubtractModulusOnce<N>(r, t, t[N], m);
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
