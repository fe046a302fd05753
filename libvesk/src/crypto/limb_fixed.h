#pragma once
// The limb operations of the kernels for a length N known at compile time, inlined into them:
// the final conditional subtraction of a Montgomery product without calls or branches.

#include "libvesk/src/crypto/force_inline.h"
#include "libvesk/src/crypto/limbs.h"

namespace vesk::mp {

// r = mask ? ifSet : ifClear (mask all ones or zero); r may alias either input.
template <size_t N, typename Digit = Limb>
VESK_FORCE_INLINE void SelectFixed(Digit* r, const Digit* ifSet, const Digit* ifClear, Digit mask) {
  VESK_UNROLL
  for (size_t i = 0; i < N; ++i) r[i] = ifClear[i] ^ (mask & (ifSet[i] ^ ifClear[i]));
}

// r = (over * R + t) mod m for over * R + t < 2m, over 0 or 1: t - m when that does not borrow
// past `over`, else t. r may alias t.
// Digits of any unsigned type with a twice as wide one (WideDigit).
template <size_t N, typename Digit = Limb>
VESK_FORCE_INLINE void SubtractModulusOnce(Digit* r, const Digit* t, Digit over, const Digit* m) {
  using Wide = WideDigit<Digit>;
  Digit reduced[N];
  Digit borrow = 0;
  VESK_UNROLL
  for (size_t i = 0; i < N; ++i) {
    const Wide diff = Wide(t[i]) - m[i] - borrow;
    reduced[i] = Digit(diff);
    borrow = Digit(diff >> (16 * sizeof(Digit) - 1));
  }
  SelectFixed<N, Digit>(r, reduced, t, Digit(0) - (over | (borrow ^ 1)));
}

}  // namespace vesk::mp
