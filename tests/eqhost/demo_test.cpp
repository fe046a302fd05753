// The demo's step runner: every step shown with its outcome and time, stopping at a failure.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "tools/eqhost/demo.h"

namespace eqhost {
namespace {

TEST(DemoStepRunnerTest, ShowsEachStepAndStopsAtTheFirstFailure) {
  std::ostringstream out;
  DemoStepRunner runner(out);
  std::vector<std::string> ran;
  runner.Add("first", [&] {
    ran.push_back("first");
    return std::string("note one");
  });
  runner.Add("second", [&]() -> std::string {
    // Throwing is how a step reports failure here; the exception must stay inside the runner, or
    // Run would not get to return false.
    ran.push_back("second");
    throw std::runtime_error("gateway unreachable");
  });
  runner.Add("third", [&] {
    ran.push_back("third");
    return std::string();
  });
  EXPECT_FALSE(runner.Run());
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  const std::string text = out.str();
  // The total counts the steps added, not the steps run: it reads 3 although the third is not
  // reached.
  EXPECT_NE(text.find("[ 1/3] first  ok"), std::string::npos) << text;
  EXPECT_NE(text.find(" ms  note one"), std::string::npos) << text;
  EXPECT_NE(text.find("[ 2/3] second  FAILED"), std::string::npos) << text;
  EXPECT_NE(text.find("gateway unreachable"), std::string::npos) << text;
  // A step that is not reached leaves no trace in the output, not even its name.
  EXPECT_EQ(text.find("third"), std::string::npos) << text;
}

TEST(DemoStepRunnerTest, AllStepsDoneIsSuccess) {
  std::ostringstream out;
  DemoStepRunner runner(out);
  runner.Add("only", [] { return std::string(); });
  // An empty note still counts as success, as the lambda returns without throwing.
  EXPECT_TRUE(runner.Run());
  EXPECT_NE(out.str().find("all 1 steps done in"), std::string::npos);
}

}  // namespace
}  // namespace eqhost
