// Measuring how deep a caller's value nests, and releasing values of any depth.
#include "platform/automation/variant_nesting.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/automation/errors.h"
#include "tests/automation/nested_variant.h"
#include "tests/support/case_name.h"

namespace automation {
namespace {

using test::MakeArrayCycle;
using test::NestedArrays;

TEST(VariantNesting, ValuesOfAnyDepthAreReleasedAndReplaced) {
  Variant deep = NestedArrays(200000);
  deep = NestedArrays(200000);  // the old value goes by assignment
  std::vector<Variant> items;
  items.push_back(NestedArrays(200000));
  SafeArray holder = SafeArray::Vector(std::move(items));
  holder = SafeArray();
  EXPECT_TRUE(deep.IsArray());
}

struct NestingCase {
  const char* name;
  Variant (*make)(std::deque<Variant>& storage);
  bool within;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.name; }

class NestingTest : public ::testing::TestWithParam<NestingCase> {};

TEST_P(NestingTest, DepthAndSizeAreMeasuredBeforeAnyCopy) {
  std::deque<Variant> storage;
  const Variant value = GetParam().make(storage);
  EXPECT_EQ(WithinNestingLimits(value, NestingLimits{64, 1000}), GetParam().within);
  for (Variant& v : storage) v = Variant();
}

const NestingCase kNestingCases[] = {
    {"Scalar", [](std::deque<Variant>&) { return Variant("text"); }, true},
    {"SixtyFourLevels", [](std::deque<Variant>&) { return NestedArrays(64); }, true},
    {"SixtyFiveLevels", [](std::deque<Variant>&) { return NestedArrays(65); }, false},
    {"HundredThousandLevels", [](std::deque<Variant>&) { return NestedArrays(100000); }, false},
    {"ArrayWithoutElementStore",
     [](std::deque<Variant>&) {
       return NestedArrays(64, Variant(SafeArray::WithoutElementStore({{9, 0}})));
     },
     false},
    {"ReferenceToADeepValue",
     [](std::deque<Variant>& storage) { return Variant::ByRef(storage.emplace_back(NestedArrays(65))); }, false},
    {"CycleThroughAnArray",
     [](std::deque<Variant>& storage) {
       MakeArrayCycle(storage.emplace_back());
       return Variant::ByRef(storage.back());
     },
     false},
    {"WideWithinTheElementCount",
     [](std::deque<Variant>&) {
       return Variant(SafeArray({{10, 0}, {100, -5}}));
     },
     true},
    {"WiderThanTheElementCount",
     [](std::deque<Variant>&) {
       return Variant(SafeArray({{1001, 0}}));
     },
     false},
    // Forty levels of two references each to the level below: 2^40 paths, counted until the
    // element count is spent instead of walked to the end.
    {"SharedLevelsCountedPerPath",
     [](std::deque<Variant>& storage) {
       Variant* below = &storage.emplace_back(int32_t{1});
       for (int i = 0; i < 40; ++i)
         below = &storage.emplace_back(Variant::Array({Variant::ByRef(*below), Variant::ByRef(*below)}));
       return Variant::ByRef(*below);
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Values, NestingTest, ::testing::ValuesIn(kNestingCases), halcyra::test::ByCaseName());

TEST(VariantNesting, EndlessReferenceChainsRaiseAsReadingDoes) {
  Variant a;
  Variant b = Variant::ByRef(a);
  a = Variant::ByRef(b);
  EXPECT_THROW(WithinNestingLimits(Variant::ByRef(a)), ConversionError);
}

}  // namespace
}  // namespace automation
