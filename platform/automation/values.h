#pragma once
// Scalar value types of the variant that need a type of their own in C++.
#include <compare>
#include <cstdint>

namespace automation {

// Fixed-point amount with four decimals: 12.5 is stored as 125000.
struct Currency {
  int64_t units = 0;
  static constexpr int64_t kScale = 10000;
  friend bool operator==(const Currency&, const Currency&) = default;
  friend auto operator<=>(const Currency&, const Currency&) = default;
};

// Date and time as days since 1899-12-30; the fraction is the time of day, taken as its
// absolute value for dates before the epoch.
struct Date {
  double days = 0;
  friend bool operator==(const Date&, const Date&) = default;
};

// The 16-bit boolean of the automation interfaces: -1 is true, 0 is false.
enum class VariantBool : int16_t { False = 0, True = -1 };

constexpr VariantBool ToVariantBool(bool value) { return value ? VariantBool::True : VariantBool::False; }
constexpr bool FromVariantBool(VariantBool value) { return value != VariantBool::False; }

}  // namespace automation
