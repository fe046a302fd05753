/*
 * Checks the shape rules of SafeArray: bounds for each dimension, storage order, arrays without
 * elements and the sizes it refuses. Bounds are given as {count, lower bound}, and dimensions are
 * numbered from 1.
 */
#include "platform/automation/safe_array.h"

#include <gtest/gtest.h>

#include "platform/automation/errors.h"
#include "platform/automation/variant.h"

namespace automation {
namespace {

TEST(SafeArray, DimensionsKeepTheirOwnBounds) {
  SafeArray array({{2, 1}, {3, -1}});
  EXPECT_EQ(array.DimCount(), 2u);
  EXPECT_EQ(array.LowerBound(1), 1);
  EXPECT_EQ(array.UpperBound(1), 2);
  EXPECT_EQ(array.LowerBound(2), -1);
  EXPECT_EQ(array.UpperBound(2), 1);
  EXPECT_EQ(array.ElementCount(), 6u);
  // The position in storage is (2 - 1) + 2 * (-1 + 1) = 1. For {1, 0} below it is 0 + 2 * 1 = 2.
  array.At({2, -1}) = "a";
  array.At({1, 0}) = "b";
  // storage order: first index fastest
  EXPECT_EQ(array.Elements()[1], Variant("a"));
  EXPECT_EQ(array.Elements()[2], Variant("b"));
  EXPECT_TRUE(array.At({1, 1}).IsEmpty());
}

TEST(SafeArray, OutOfBoundsAndMissingStoreRaise) {
  SafeArray array = SafeArray::Vector({1, 2});
  EXPECT_THROW(array[2], ArrayIndexError);
  EXPECT_THROW(array[-1], ArrayIndexError);
  // Two indexes for a one-dimensional array are refused as well.
  EXPECT_THROW(array.At({0, 0}), ArrayIndexError);
  EXPECT_THROW(array.LowerBound(2), ArrayIndexError);
  EXPECT_THROW(array.LowerBound(0), ArrayIndexError);

  // The shape is known but there are no elements, so bounds can be read while every index counts
  // as outside.
  SafeArray bare = SafeArray::WithoutElementStore({{3, 0}});
  EXPECT_FALSE(bare.HasElementStore());
  EXPECT_EQ(bare.UpperBound(1), 2);
  EXPECT_FALSE(bare.Contains(std::vector<int32_t>{0}));
  EXPECT_THROW(bare[0], ArrayIndexError);
  EXPECT_TRUE(bare.Elements().empty());
}

TEST(SafeArray, EmptyDimensionHasUpperBelowLower) {
  SafeArray array({{7, 0}, {0, 0}});
  // The upper bound is lower + count - 1, here 0 + 0 - 1.
  EXPECT_EQ(array.UpperBound(2), -1);
  EXPECT_EQ(array.ElementCount(), 0u);
  EXPECT_TRUE(array.HasElementStore());

  // At the lowest lower bound the upper bound lies below the 32-bit range; it must not wrap.
  const SafeArray lowest({{0, INT32_MIN}});
  EXPECT_EQ(lowest.UpperBound(1), int64_t{INT32_MIN} - 1);
  EXPECT_LT(lowest.UpperBound(1), lowest.LowerBound(1));
}

TEST(SafeArray, RefusesImpossibleShapes) {
  EXPECT_THROW(SafeArray(std::vector<ArrayBound>{}), ArrayIndexError);
  // The second element would need index 2147483648, one past the 32-bit range.
  EXPECT_THROW(SafeArray({{2, INT32_MAX}}), ArrayIndexError);
  // The counts multiply to 2^32, which would wrap to 0 in 32-bit arithmetic.
  EXPECT_THROW(SafeArray({{1u << 16, 0}, {1u << 16, 0}}), ArrayIndexError);
  EXPECT_THROW(SafeArray(std::vector<ArrayBound>(65, {1, 0})), ArrayIndexError);
  EXPECT_NO_THROW(SafeArray({{1, INT32_MAX}}));
  EXPECT_NO_THROW(SafeArray({{0, INT32_MIN}}));
}

}  // namespace
}  // namespace automation
