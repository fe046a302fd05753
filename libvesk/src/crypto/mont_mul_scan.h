#pragma once
// Montgomery multiplication in compiled C for N digits of type Digit (limbs, or the 32-bit
// halves of limbs), product scanning with the reduction folded in.

#include "libvesk/src/crypto/column_sum.h"
#include "libvesk/src/crypto/limb_fixed.h"

namespace vesk::mp {

// Finely integrated product scanning: column k of the result sums a[j] * b[k - j] and
// q[j] * m[k - j] in registers; q[k] is chosen to clear column k (k < N), and columns N..2N-1
// are the result. No column sum exceeds three digits: each holds at most 2N products of two digits.
template <typename Digit, size_t N>
struct MontMulScan {
  VESK_FORCE_INLINE static void Run(Digit* r, const Digit* a, const Digit* b, const Digit* m, Digit m0inv) {
    Digit q[N];
    Digit t[N + 1];
    BasicColumnSum<Digit> sum;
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
    SubtractModulusOnce<N, Digit>(r, t, t[N], m);
  }
};

}  // namespace vesk::mp
