#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "driver/support/wait_work.h"

namespace halcyra {
namespace {

TEST(WaitWorkTest, TheInnermostScopeOfTheThreadRunsAndNothingOutsideEveryScope) {
  std::string ran;
  RunWaitWork();
  {
    const ScopedWaitWork outer([&] { ran += 'o'; });
    RunWaitWork();
    {
      const ScopedWaitWork inner([&] { ran += 'i'; });
      RunWaitWork();
      // Another thread's waits are none of this scope's business.
      std::thread([] { RunWaitWork(); }).join();
    }
    RunWaitWork();
  }
  RunWaitWork();
  EXPECT_EQ(ran, "oio");
}

// A transfer started from the work (a click handled meanwhile) does not run the work again
// from inside itself.
TEST(WaitWorkTest, AWaitInsideTheWorkDoesNotRunItAgain) {
  int depth = 0;
  int runs = 0;
  const ScopedWaitWork work([&] {
    ++runs;
    ++depth;
    if (depth < 3) RunWaitWork();
    --depth;
  });
  RunWaitWork();
  RunWaitWork();
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace halcyra
