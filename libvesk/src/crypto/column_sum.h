#pragma once
// A three-limb running sum for product scanning: the products of one column of a
// multiplication are added in registers and each result limb is stored once, instead of
// every product reading and writing the result in memory.

#include "libvesk/src/crypto/force_inline.h"
#include "libvesk/src/crypto/limbs.h"

namespace vesk::mp {

class ColumnSum {
 public:
  // sum += x * y.
  VESK_FORCE_INLINE void AddProduct(Limb x, Limb y) { AddWide(WideLimb(x) * y); }
  // sum += 2 * w for a sum of cross products w (as a two-limb value plus its third limb).
  VESK_FORCE_INLINE void AddTwice(const ColumnSum& w) {
    AddWide(w.low_);
    AddWide(w.low_);
    top_ += 2 * w.top_;
  }
  VESK_FORCE_INLINE Limb Low() const { return Limb(low_); }
  // Returns the lowest limb and shifts the sum down by one limb.
  VESK_FORCE_INLINE Limb Shift() {
    const Limb low = Limb(low_);
    low_ = (low_ >> kLimbBits) | (WideLimb(top_) << kLimbBits);
    top_ = 0;
    return low;
  }

 private:
  VESK_FORCE_INLINE void AddWide(WideLimb w) {
#if defined(__SIZEOF_INT128__) && !defined(VESK_PORTABLE_WIDE)
    top_ += Limb(__builtin_add_overflow(low_, w, &low_));
#else
    low_ += w;
    top_ += Limb(low_ < w);
#endif
  }

  WideLimb low_ = 0;
  Limb top_ = 0;
};

}  // namespace vesk::mp
