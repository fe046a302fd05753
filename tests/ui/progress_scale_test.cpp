// The progress bars' unit: a download of any size fits the int range the bar counts in, and the
// position follows in the same unit.
#include "driver/ui/progress_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace halcyra::ui {
namespace {

struct ScaleCase {
  std::string Name;
  int64_t Maximum;
  int64_t Position;
  int BarMaximum;
  int BarPosition;
};

class ProgressScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ProgressScaleTest, MaximumAndPositionInOneUnit) {
  TProgressScale scale;
  EXPECT_EQ(scale.SetMax(GetParam().Maximum), GetParam().BarMaximum);
  EXPECT_EQ(scale.SetPosition(GetParam().Position), GetParam().BarPosition);
}

constexpr int64_t kHalfIntRange = INT32_MAX / 2;

INSTANTIATE_TEST_SUITE_P(
    Sizes, ProgressScaleTest,
    ::testing::Values(ScaleCase{"Small", 48 * 1024, 1024, 48 * 1024, 1024},
                      ScaleCase{"LargestInBytes", kHalfIntRange, kHalfIntRange, static_cast<int>(kHalfIntRange),
                                static_cast<int>(kHalfIntRange)},
                      ScaleCase{"OneByteMoreInKilobytes", kHalfIntRange + 1, 4096,
                                static_cast<int>((kHalfIntRange + 1) >> 10), 4},
                      ScaleCase{"EightGibibytes", int64_t{8} << 30, int64_t{4} << 30, 8 << 20, 4 << 20},
                      ScaleCase{"FourTebibytes", int64_t{4} << 40, int64_t{1} << 40, 4 << 20, 1 << 20}),
    [](const auto& row) { return row.param.Name; });

TEST(ProgressScale, StepsAddUpAndResetStartsAfresh) {
  TProgressScale scale;
  scale.SetMax(int64_t{8} << 30);
  scale.StepBy(int64_t{1} << 30);
  EXPECT_EQ(scale.StepBy(int64_t{1} << 30), 2 << 20);
  scale.Reset();
  EXPECT_EQ(scale.StepBy(1000), 1000);  // bytes again until a size is told
}

}  // namespace
}  // namespace halcyra::ui
