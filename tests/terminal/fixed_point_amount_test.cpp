/*
 * Checks how a double held in a Variant becomes money counted in ten-thousandths, and that a value
 * which can't be held throws ConversionError instead of wrapping round.
 */
#include "driver/terminal/fixed_point_amount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/automation/errors.h"

namespace halcyra {
namespace {

TEST(FixedPointAmount, RoundsToFourDecimalsHalvesToEven) {
  struct Case {
    double amount;
    int64_t units;
  };
  // Ties go to the even unit: 0.00035 and 0.00045 both give 4, and 0.00025 gives 2.
  const Case cases[] = {
      {12.34567, 123457},
      {100.005, 1000050},
      {99.99999, 1000000},
      {0.00005, 0},
      {0.00035, 4},
      {0.00045, 4},
      {0.12345, 1234},
      {0.12355, 1236},
      {2.00015, 20002},
      {0.00025, 2},
      {-0.00025, -2},
      {-12.34567, -123457},
      {0, 0},
      {1, 10000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FixedPointAmount(automation::Variant(c.amount)).TenThousandths, c.units) << c.amount;
}

TEST(FixedPointAmount, RefusesWhatDoesNotFit) {
  // 1e15 is the closest to the limit: times 10000 it is 1e19, above the int64 maximum of about
  // 9.22e18.
  for (double amount :
       {1e300, -1e300, 1e15, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(FixedPointAmount(automation::Variant(amount)), automation::ConversionError) << amount;
  }
}

}  // namespace
}  // namespace halcyra
