/*
 * Checks that module queries made from the test executable answer with its own path, file name and
 * version text.
 */
#include "driver/support/module_info.h"

#include <gtest/gtest.h>

#include "tests/support/platform_fixture.h"

namespace halcyra {
namespace {

TEST(ModuleInfo, ExecutableAnswersForItself) {
  EXPECT_EQ(ModulePath(), test::ExecutablePath());
  EXPECT_EQ(ModuleFileName(true), EXECUTABLE_FILE_NAME);
  EXPECT_EQ(ModuleFileName(false), ModulePath());
  EXPECT_EQ(ModuleVersionText(), "1.2.3.4-exe");
}

}  // namespace
}  // namespace halcyra
