/*
 * Checks where ReadPassphrase takes a passphrase from and how it fails. The tests build a command
 * line, parse it with the options made from kRole, and hand the result to ReadPassphrase with the
 * same role, which fills a SecretText. Pipe stands in for a descriptor the caller has opened. A
 * source that is missing, doubled or malformed is a UsageError, while a descriptor that cannot be
 * read or a text that is too long is a ToolError.
 */
#include "tools/vesk/passphrase_input.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tools/vesk/tool_error.h"

namespace vesktool {
namespace {

const PassphraseRole kRole{"passphrase", "passphrase of the key", false};

CommandSyntax Syntax() { return {.name = "t", .options = PassphraseOptions(kRole)}; }

ParsedArgs Parse(std::vector<std::string> words) { return ParseArguments(Syntax(), words); }

class Pipe {
 public:
  // The contents are written before anything reads, so they must fit the pipe's buffer or the
  // write would block. Closing the write end gives the reader an end of file after the last byte.
  explicit Pipe(const std::string& contents) {
    EXPECT_EQ(pipe(fds_), 0);
    EXPECT_EQ(write(fds_[1], contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    close(fds_[1]);
  }
  ~Pipe() { close(fds_[0]); }
  std::string fd() const { return std::to_string(fds_[0]); }

 private:
  int fds_[2] = {-1, -1};
};

TEST(PassphraseInputTest, ReadsOneLineAtATimeFromADescriptor) {
  Pipe input("first secret\r\nsecond\nrest");
  const ParsedArgs args = Parse({"--passphrase-fd", input.fd()});
  SecretText passphrase;
  ReadPassphrase(args, kRole, passphrase);
  EXPECT_EQ(passphrase.view(), "first secret");
  // The same descriptor goes on where the last read stopped. A pipe cannot be rewound, so bytes
  // taken past the line feed would be missing here.
  ReadPassphrase(args, kRole, passphrase);
  EXPECT_EQ(passphrase.view(), "second");
  ReadPassphrase(args, kRole, passphrase);
  EXPECT_EQ(passphrase.view(), "rest");
}

TEST(PassphraseInputTest, ConvertsAnEnvironmentPassphraseToTheLibraryCodePage) {
  setenv("VESK_TOOL_TEST_PASS", "пароль", 1);
  SecretText passphrase;
  ReadPassphrase(Parse({"--passphrase-env", "VESK_TOOL_TEST_PASS"}), kRole, passphrase);
  EXPECT_EQ(passphrase.view(), "\xEF\xE0\xF0\xEE\xEB\xFC");
  unsetenv("VESK_TOOL_TEST_PASS");
}

TEST(PassphraseInputTest, RefusesConflictingOrMissingSources) {
  SecretText passphrase;
  unsetenv("VESK_TOOL_TEST_UNSET");
  EXPECT_THROW(ReadPassphrase(Parse({"--passphrase-env", "VESK_TOOL_TEST_UNSET"}), kRole, passphrase), UsageError);
  EXPECT_THROW(ReadPassphrase(Parse({"--passphrase-env", "X", "--passphrase-fd", "0"}), kRole, passphrase), UsageError);
  // "nine" is no number, so the command line is at fault; 987 is a number, but no such descriptor
  // is expected to be open.
  EXPECT_THROW(ReadPassphrase(Parse({"--passphrase-fd", "nine"}), kRole, passphrase), UsageError);
  EXPECT_THROW(ReadPassphrase(Parse({"--passphrase-fd", "987"}), kRole, passphrase), ToolError);
}

TEST(PassphraseInputTest, WithoutASourceOrTerminalItSaysHowToGiveOne) {
  // Opening /dev/tty succeeds just when the process has a controlling terminal.
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (tty >= 0) {
    close(tty);
    GTEST_SKIP() << "a terminal is attached: the prompt would wait for an answer";
  }
  SecretText passphrase;
  try {
    ReadPassphrase(Parse({}), kRole, passphrase);
    ADD_FAILURE() << "no error";
  } catch (const UsageError& error) {
    EXPECT_NE(std::string(error.what()).find("--passphrase-fd N or --passphrase-env NAME"), std::string::npos);
  }
}

TEST(PassphraseInputTest, APassphraseThatOutgrowsItsStorageIsRefused) {
  Pipe input(std::string(kMaxSecretText + 11, 'x'));
  SecretText passphrase;
  EXPECT_THROW(ReadPassphrase(Parse({"--passphrase-fd", input.fd()}), kRole, passphrase), ToolError);
}

}  // namespace
}  // namespace vesktool
