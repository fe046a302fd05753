// The sale world's child processes: the exit status or the signal that ended one, its output in
// its file, and variables only the child sees (the point's passphrase reaches vesk alone).
#include "tools/sale_world/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/temp_folder.h"

namespace halcyra::test {
namespace {

struct ChildCase {
  const char* name;
  const char* script;
  // Either the exit code or, for a child ended by a signal, 128 plus the signal number, as shells
  // report it: SIGKILL gives 137.
  int status;
  const char* output;
};

class ChildProcessTest : public ::testing::TestWithParam<ChildCase> {
 protected:
  // GoogleTest builds a new fixture for each case, so no case can read output left by another.
  TempFolder folder_;
};

TEST_P(ChildProcessTest, EndsWithItsStatusAndLeavesItsOutput) {
  const std::filesystem::path output = folder_.path() / "output.txt";
  const int status = sale_world::RunToEnd({.args = {"/bin/sh", "-c", GetParam().script},
                                           .output = output,
                                           .environment = {{"SALE_WORLD_TEST_SECRET", "тайна"}}});
  EXPECT_EQ(status, GetParam().status);
  // Standard output and standard error share one file: the "Exits" row expects both lines, in the
  // order they were written.
  EXPECT_EQ(FileText(output), GetParam().output);
}

// In "ReadsNothing", cat must meet end of input at once; if the child could wait on the parent's
// input, the run could hang before "end" is printed.
INSTANTIATE_TEST_SUITE_P(Cases, ChildProcessTest,
                         ::testing::Values(ChildCase{"Exits", "echo out; echo err >&2; exit 3", 3, "out\nerr\n"},
                                           ChildCase{"Killed", "kill -9 $$", 128 + 9, ""},
                                           ChildCase{"SeesItsVariable", "printf %s \"$SALE_WORLD_TEST_SECRET\"", 0,
                                                     "тайна"},
                                           ChildCase{"ReadsNothing", "cat; echo end", 0, "end\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChildProcessEnvironmentTest, TheParentNeverHasTheChildsVariables) {
  TempFolder folder;
  // Stops the test if the variable is already set outside, since the final check would then say
  // nothing about RunToEnd.
  ASSERT_EQ(std::getenv("SALE_WORLD_TEST_SECRET"), nullptr);
  sale_world::RunToEnd({.args = {"/bin/true"},
                        .output = folder.path() / "output.txt",
                        .environment = {{"SALE_WORLD_TEST_SECRET", "тайна"}}});
  EXPECT_EQ(std::getenv("SALE_WORLD_TEST_SECRET"), nullptr);
}

}  // namespace
}  // namespace halcyra::test
