#pragma once
// A 128-bit unsigned number for compilers without unsigned __int128 (32-bit targets): the
// operations the limb arithmetic uses, wrapping modulo 2^128 as the built-in type does.
// Multiplication, addition, subtraction and shifts take the same steps for every value; only
// division and remainder loop over the bits and are for the variable-time code.

#include <cstddef>
#include <cstdint>

namespace vesk::mp {

class PortableWide {
 public:
  constexpr PortableWide() = default;
  constexpr PortableWide(uint64_t low) : low_(low) {}  // NOLINT: converts as the built-in does
  constexpr PortableWide(uint64_t high, uint64_t low) : low_(low), high_(high) {}

  constexpr explicit operator uint64_t() const { return low_; }
  constexpr uint64_t high() const { return high_; }
  constexpr uint64_t low() const { return low_; }

  friend constexpr PortableWide operator+(PortableWide a, PortableWide b) {
    const uint64_t low = a.low_ + b.low_;
    return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
  }
  friend constexpr PortableWide operator-(PortableWide a, PortableWide b) {
    return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
  }
  friend constexpr PortableWide operator*(PortableWide a, PortableWide b) {
    PortableWide product = MulFull(a.low_, b.low_);
    product.high_ += a.low_ * b.high_ + a.high_ * b.low_;
    return product;
  }
  friend constexpr PortableWide operator<<(PortableWide a, size_t n) {
    if (n == 0) return a;
    if (n >= 128) return {};
    if (n >= 64) return {a.low_ << (n - 64), 0};
    return {(a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n};
  }
  friend constexpr PortableWide operator>>(PortableWide a, size_t n) {
    if (n == 0) return a;
    if (n >= 128) return {};
    if (n >= 64) return {0, a.high_ >> (n - 64)};
    return {a.high_ >> n, (a.low_ >> n) | (a.high_ << (64 - n))};
  }
  friend constexpr PortableWide operator|(PortableWide a, PortableWide b) {
    return {a.high_ | b.high_, a.low_ | b.low_};
  }
  friend constexpr PortableWide operator/(PortableWide a, PortableWide b) { return DivMod(a, b, nullptr); }
  friend constexpr PortableWide operator%(PortableWide a, PortableWide b) {
    PortableWide remainder;
    DivMod(a, b, &remainder);
    return remainder;
  }
  friend constexpr bool operator==(PortableWide a, PortableWide b) { return a.high_ == b.high_ && a.low_ == b.low_; }
  friend constexpr bool operator<(PortableWide a, PortableWide b) {
    return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
  }
  friend constexpr bool operator>(PortableWide a, PortableWide b) { return b < a; }
  friend constexpr bool operator<=(PortableWide a, PortableWide b) { return !(b < a); }
  friend constexpr bool operator>=(PortableWide a, PortableWide b) { return !(a < b); }

  constexpr PortableWide& operator+=(PortableWide b) { return *this = *this + b; }
  constexpr PortableWide& operator-=(PortableWide b) { return *this = *this - b; }
  constexpr PortableWide& operator>>=(size_t n) { return *this = *this >> n; }
  constexpr PortableWide& operator<<=(size_t n) { return *this = *this << n; }
  constexpr PortableWide& operator--() { return *this -= 1; }
  constexpr PortableWide& operator++() { return *this += 1; }

 private:
  // The full product of two 64-bit numbers from four 32-bit products, none of which overflows:
  // (2^32-1)^2 + 2 * (2^32-1) < 2^64 bounds every partial sum below.
  static constexpr PortableWide MulFull(uint64_t a, uint64_t b) {
    const uint64_t a0 = a & 0xffffffffu, a1 = a >> 32;
    const uint64_t b0 = b & 0xffffffffu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
  }

  // Bit by bit; a zero divisor gives all ones and keeps the dividend, not a trap.
  static constexpr PortableWide DivMod(PortableWide a, PortableWide b, PortableWide* remainder) {
    PortableWide quotient;
    PortableWide rest;
    if (b == PortableWide()) {
      if (remainder != nullptr) *remainder = a;
      return {~uint64_t(0), ~uint64_t(0)};
    }
    for (size_t i = 128; i-- > 0;) {
      rest = (rest << 1) | ((a >> i).low_ & 1);
      quotient <<= 1;
      if (rest >= b) {
        rest -= b;
        quotient.low_ |= 1;
      }
    }
    if (remainder != nullptr) *remainder = rest;
    return quotient;
  }

  uint64_t low_ = 0;
  uint64_t high_ = 0;
};

}  // namespace vesk::mp
