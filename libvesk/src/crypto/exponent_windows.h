#pragma once
// The scan of an exponent from its top in windows of W bits, shared by every exponentiation.
// Which bits form a window follows from the lengths only; a window's value is read with shifts
// and masks, never used here as a branch or an index.

#include "libvesk/src/crypto/limbs.h"

namespace vesk::mp {

// The bits [pos, pos + W) of e (en limbs) as a number; bits beyond e read as zero. pos is public.
template <size_t W>
inline Limb ExponentWindow(const Limb* e, size_t en, size_t pos) {
  Limb window = 0;
  for (size_t k = W; k-- > 0;) {
    const size_t bit = pos + k;
    const Limb limb = bit / kLimbBits < en ? e[bit / kLimbBits] : 0;
    window = (window << 1) | ((limb >> (bit % kLimbBits)) & 1);
  }
  return window;
}

// The low `bits` bits of an exponent, rounded up to whole windows, from the top: first(pos) for
// the top window, then next(pos) for each lower one, pos the window's lowest bit. Nothing is
// called for bits = 0.
template <size_t W, typename First, typename Next>
inline void ScanWindowsFromTop(size_t bits, First&& first, Next&& next) {
  size_t pos = (bits + W - 1) / W * W;
  if (pos == 0) return;
  pos -= W;
  first(pos);
  while (pos > 0) {
    pos -= W;
    next(pos);
  }
}

}  // namespace vesk::mp
