#pragma once
// A three-digit running sum for product scanning: the products of one column of a
// multiplication are added in registers and each result digit is stored once, instead of
// every product reading and writing the result in memory.

#include <type_traits>

#include "libvesk/src/crypto/force_inline.h"
#include "libvesk/src/crypto/limbs.h"

namespace vesk::mp {

// Digit: the unsigned type of one digit (a limb, or half of one for the 32-bit kernel).
template <typename Digit>
class BasicColumnSum {
  using Wide = WideDigit<Digit>;

 public:
  static constexpr size_t kDigitBits = 8 * sizeof(Digit);

  // sum += x * y.
  VESK_FORCE_INLINE void AddProduct(Digit x, Digit y) { AddWide(Wide(x) * y); }
  // sum += 2 * w for a sum of cross products w (as a two-digit value plus its third digit).
  VESK_FORCE_INLINE void AddTwice(const BasicColumnSum& w) {
    AddWide(w.low_);
    AddWide(w.low_);
    top_ += 2 * w.top_;
  }
  VESK_FORCE_INLINE Digit Low() const { return Digit(low_); }
  // Returns the lowest digit and shifts the sum down by one digit.
  VESK_FORCE_INLINE Digit Shift() {
    const Digit low = Digit(low_);
    low_ = (low_ >> kDigitBits) | (Wide(top_) << kDigitBits);
    top_ = 0;
    return low;
  }

 private:
  VESK_FORCE_INLINE void AddWide(Wide w) {
    if constexpr (std::is_class_v<Wide>) {
      low_ += w;
      top_ += Digit(low_ < w);
    } else {
      top_ += Digit(__builtin_add_overflow(low_, w, &low_));
    }
  }

  Wide low_ = 0;
  Digit top_ = 0;
};

using ColumnSum = BasicColumnSum<Limb>;

}  // namespace vesk::mp
