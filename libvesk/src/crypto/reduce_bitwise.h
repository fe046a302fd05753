#pragma once
// Remainder modulo any non-zero number (even ones too), one bit at a time.

#include "libvesk/src/crypto/limbs.h"

namespace vesk::mp {

// r (mn limbs) = x mod m for x of xn limbs and m of mn <= kMaxLimbs limbs. Returns false,
// leaving r zero, when m is zero. Time depends on the lengths only, not on x or m.
bool ReduceBitwise(Limb* r, const Limb* x, size_t xn, const Limb* m, size_t mn);

}  // namespace vesk::mp
