#pragma once
// Montgomery squaring in compiled C for N digits of type Digit (limbs, or the 32-bit halves of
// limbs): each cross product computed once, the reduction folded into the same product scan.

#include "libvesk/src/crypto/column_sum.h"
#include "libvesk/src/crypto/limb_fixed.h"

namespace vesk::mp {

// Product scanning as in the multiplication; each column adds its cross products a[j] * a[k - j]
// (j < k - j) once and doubles them, then the square a[k/2]^2 of an even column.
template <typename Digit, size_t N>
struct MontSqrScan {
  using Sum = BasicColumnSum<Digit>;

  VESK_FORCE_INLINE static void AddSquareColumn(Sum& sum, const Digit* a, size_t k, size_t first) {
    Sum cross;
    VESK_UNROLL
    for (size_t j = first; j < k - j; ++j) cross.AddProduct(a[j], a[k - j]);
    sum.AddTwice(cross);
    if (k % 2 == 0) sum.AddProduct(a[k / 2], a[k / 2]);
  }

  VESK_FORCE_INLINE static void Run(Digit* r, const Digit* a, const Digit* m, Digit m0inv) {
    Digit q[N];
    Digit t[N + 1];
    Sum sum;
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
    SubtractModulusOnce<N, Digit>(r, t, t[N], m);
  }
};

}  // namespace vesk::mp
