/*
 * Pins how values are read out of an automation array by position. A presence check decides
 * whether a position holds a usable value; the text, integer and float readers convert it or
 * return the caller's default, and unpacking spreads an array over several variables. Absence
 * gives the default, but a value that cannot be converted raises.
 */
#include "driver/host/array_items.h"

#include <gtest/gtest.h>

#include "platform/automation/errors.h"

namespace halcyra {
namespace {

using automation::SafeArray;
using automation::Variant;

// Null and empty elements count as absent, as do non-arrays, arrays without storage and
// two-dimensional ones.
TEST(ArrayItems, HasArrayItemNeedsAPresentElement) {
  const Variant one = Variant::Array({"x"});
  EXPECT_TRUE(HasArrayItem(one, 0));
  EXPECT_FALSE(HasArrayItem(one, 1));
  EXPECT_FALSE(HasArrayItem(one, -1));
  EXPECT_FALSE(HasArrayItem(Variant::Array({Variant::Null()}), 0));
  EXPECT_FALSE(HasArrayItem(Variant::Array({Variant()}), 0));
  EXPECT_FALSE(HasArrayItem(Variant(), 0));
  EXPECT_FALSE(HasArrayItem(Variant("x"), 0));
  EXPECT_FALSE(HasArrayItem(Variant(SafeArray::WithoutElementStore({{2, 0}})), 0));
  EXPECT_FALSE(HasArrayItem(Variant(SafeArray({{2, 0}, {2, 0}})), 0));
}

// The high bound decides whether a position is there; a position the high bound names but the
// array does not hold (lower bound above it) cannot be read and is no absence.
TEST(ArrayItems, PositionsBelowTheLowerBoundRaise) {
  // Three elements with lower bound 1, so positions 1 to 3 exist and 4 is past the high bound.
  SafeArray fromOne({{3, 1}});
  fromOne[1] = "a";
  fromOne[2] = "b";
  fromOne[3] = "c";
  const Variant items(fromOne);
  EXPECT_THROW(HasArrayItem(items, 0), automation::ArrayIndexError);
  EXPECT_THROW(ArrayItemText(items, 0, "d"), automation::ArrayIndexError);
  EXPECT_TRUE(HasArrayItem(items, 1));
  EXPECT_EQ(ArrayItemText(items, 3, "d"), "c");
  EXPECT_FALSE(HasArrayItem(items, 4));
  EXPECT_EQ(ArrayItemInt(items, 4, 9), 9);
}

TEST(ArrayItems, ReadersConvertOrFallBack) {
  const Variant items = Variant::Array({"12", 2.6, Variant::Null(), "abc"});
  EXPECT_EQ(ArrayItemText(items, 1, "d"), "2.6");
  EXPECT_EQ(ArrayItemText(items, 2, "d"), "d");
  EXPECT_EQ(ArrayItemInt(items, 0, -1), 12);
  // 2.6 is rounded to 3, not cut to 2.
  EXPECT_EQ(ArrayItemInt(items, 1, -1), 3);
  EXPECT_EQ(ArrayItemInt(items, 9, -1), -1);
  EXPECT_EQ(ArrayItemFloat(items, 0, 0), 12.0);
  EXPECT_EQ(ArrayItemFloat(Variant(), 0, 1.5), 1.5);
  EXPECT_THROW(ArrayItemFloat(items, 3, 0), automation::ConversionError);
}

TEST(ArrayItems, UnpackLeavesMissingPositionsEmpty) {
  Variant a = "stale", b = "stale", c = "stale";
  // Targets start stale to show that a position without an element is cleared, not skipped.
  UnpackArray(Variant::Array({1, "two"}), {&a, &b, &c});
  EXPECT_EQ(a, Variant(1));
  EXPECT_EQ(b, Variant("two"));
  EXPECT_TRUE(c.IsEmpty());

  a = "stale";
  UnpackArray(Variant(5), {&a});
  EXPECT_TRUE(a.IsEmpty());
}

}  // namespace
}  // namespace halcyra
