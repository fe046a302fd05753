#pragma once
// Remainder by long division, for public numbers only: its time and branches follow the values.

#include "libvesk/src/crypto/limbs.h"

namespace vesk::mp {

// r (mn limbs) = x mod m for x of xn <= 2 * kMaxLimbs + 2 limbs and m of mn <= kMaxLimbs limbs
// whose top limb is non-zero. r may alias x.
void ReduceVartime(Limb* r, const Limb* x, size_t xn, const Limb* m, size_t mn);

}  // namespace vesk::mp
