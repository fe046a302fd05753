#pragma once
// The limb operations of the kernels for a length N known at compile time, inlined into them:
// the final conditional subtraction of a Montgomery product without calls or branches.

#include "libvesk/src/crypto/force_inline.h"
#include "libvesk/src/crypto/limbs.h"

namespace vesk::mp {

// r = mask ? ifSet : ifClear (mask all ones or zero); r may alias either input.
template <size_t N>
VESK_FORCE_INLINE void SelectFixed(Limb* r, const Limb* ifSet, const Limb* ifClear, Limb mask) {
  VESK_UNROLL
  for (size_t i = 0; i < N; ++i) r[i] = ifClear[i] ^ (mask & (ifSet[i] ^ ifClear[i]));
}

// r = (over * R + t) mod m for over * R + t < 2m, over 0 or 1: t - m when that does not borrow
// past `over`, else t. r may alias t.
template <size_t N>
VESK_FORCE_INLINE void SubtractModulusOnce(Limb* r, const Limb* t, Limb over, const Limb* m) {
  Limb reduced[N];
  Limb borrow = 0;
  VESK_UNROLL
  for (size_t i = 0; i < N; ++i) {
    const WideLimb diff = WideLimb(t[i]) - m[i] - borrow;
    reduced[i] = Limb(diff);
    borrow = Limb(diff >> (2 * kLimbBits - 1));
  }
  SelectFixed<N>(r, reduced, t, MaskFromBit(over | (borrow ^ 1)));
}

}  // namespace vesk::mp
