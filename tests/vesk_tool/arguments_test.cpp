/*
 * Checks how command words become options and operands, and which command lines are refused. The
 * tests share one made-up command with a value option, a flag and exactly one operand, and feed it
 * word lists through a single helper. Refusals arrive as UsageError, whose text is compared by
 * fragment. Number parsing, exclusive options and the help text are checked on their own.
 */
#include "tools/vesk/arguments.h"

#include <gtest/gtest.h>

#include "tools/vesk/tool_error.h"

namespace vesktool {
namespace {

CommandSyntax Syntax() {
  return {.name = "sign",
          .operands = "INPUT",
          .description = "Signs.",
          .options = {{"key", "FILE", "secret key file"}, {"detached", "", "only the block"}},
          .min_operands = 1,
          .max_operands = 1};
}

ParsedArgs Parse(std::vector<std::string> words) { return ParseArguments(Syntax(), words); }

TEST(ArgumentsTest, AcceptsBothValueFormsFlagsAndOperands) {
  const ParsedArgs spaced = Parse({"--key", "a.key", "--detached", "in.txt"});
  EXPECT_EQ(spaced.Value("key"), "a.key");
  EXPECT_TRUE(spaced.Has("detached"));
  EXPECT_EQ(spaced.operands(), std::vector<std::string>{"in.txt"});

  // The value starts after the first equals sign, so x=y keeps its own. The operand may stand
  // before the options.
  const ParsedArgs joined = Parse({"in.txt", "--key=x=y"});
  EXPECT_EQ(joined.Value("key"), "x=y");
  EXPECT_FALSE(joined.Has("detached"));
}

TEST(ArgumentsTest, DashIsAnOperandAndDoubleDashEndsOptions) {
  EXPECT_EQ(Parse({"-"}).operands(), std::vector<std::string>{"-"});
  // After the double dash --key is plain text; before it, it would be an option lacking its value.
  EXPECT_EQ(Parse({"--", "--key"}).operands(), std::vector<std::string>{"--key"});
}

TEST(ArgumentsTest, HelpSkipsTheOperandCheck) {
  // No operand is too few and three are too many for a command that takes one, yet asking for help
  // raises no error.
  EXPECT_TRUE(Parse({"--help"}).help_requested());
  EXPECT_TRUE(Parse({"-h", "a", "b", "c"}).help_requested());
}

struct RejectedCase {
  std::vector<std::string> words;
  std::string message_part;
};

TEST(ArgumentsTest, RejectsWrongCommandLinesWithAClearReason) {
  const std::vector<RejectedCase> cases = {
      {{"--bogus", "in"}, "unknown option --bogus"},
      {{"-x", "in"}, "unknown option -x"},
      {{"in", "--key"}, "--key needs a value (FILE)"},
      {{"--key", "a", "--key", "b", "in"}, "--key given twice"},
      {{"--detached=yes", "in"}, "--detached takes no value"},
      {{}, "missing INPUT"},
      {{"a", "b"}, "unexpected argument 'b'"},
      // A passphrase in argv would be readable by every user: refused with the safe ways named.
      {{"--passphrase", "secret", "in"}, "use --passphrase-fd N, --passphrase-env NAME"},
      {{"--certifier-passphrase=secret", "in"}, "not taken on the command line"},
  };
  for (const auto& rejected : cases) {
    try {
      // Returning at all is the failure here. An exception other than UsageError is not caught
      // below and fails the test as well.
      Parse(rejected.words);
      ADD_FAILURE() << "accepted: " << testing::PrintToString(rejected.words);
    } catch (const UsageError& error) {
      EXPECT_NE(std::string(error.what()).find(rejected.message_part), std::string::npos)
          << error.what() << " | expected: " << rejected.message_part;
    }
  }
}

TEST(ArgumentsTest, ParsesNumbersWithinTheirRangeOnly) {
  EXPECT_EQ(ParseNumber("0", "--n", 10), 0u);
  EXPECT_EQ(ParseNumber("4294967295", "--n", UINT32_MAX), UINT32_MAX);
  // The limit itself is allowed, so 11 is the first number above 10. The last entry is larger than
  // 64 bits can hold.
  for (const char* bad : {"", "-1", "+1", "11", "1x", " 1", "99999999999999999999"}) {
    EXPECT_THROW(ParseNumber(bad, "--n", 10), UsageError) << bad;
  }
}

TEST(ArgumentsTest, AtMostOneOfExclusiveOptions) {
  EXPECT_NO_THROW(RequireAtMostOne(Parse({"--detached", "in"}), {"detached", "key"}));
  EXPECT_THROW(RequireAtMostOne(Parse({"--detached", "--key", "k", "in"}), {"detached", "key"}), UsageError);
}

TEST(ArgumentsTest, HelpTextShowsUsageAndEveryOption) {
  const std::string help = HelpText(Syntax());
  EXPECT_NE(help.find("Usage: vesk sign [options] INPUT"), std::string::npos);
  EXPECT_NE(help.find("--key FILE"), std::string::npos);
  EXPECT_NE(help.find("--detached"), std::string::npos);
  EXPECT_NE(help.find("--help"), std::string::npos);
}

}  // namespace
}  // namespace vesktool
