#pragma once
// The one form an amount of money takes inside the driver.
#include <compare>
#include <cstdint>

namespace halcyra {

// Whole ten-thousandths of the currency unit: the gateway's four decimals, exact. Amounts are
// read into it once, where they leave the host's values, and stay in it down to the message text.
struct TMoney {
  int64_t TenThousandths = 0;

  friend constexpr auto operator<=>(const TMoney&, const TMoney&) = default;
};

}  // namespace halcyra
