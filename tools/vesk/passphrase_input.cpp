/*
 * Obtains a passphrase as UTF-8 from a descriptor, an environment variable or the terminal, and
 * hands it on in the ANSI encoding. ReadPassphrase drives this: ReadUtf8 picks the source,
 * ReadLine serves both descriptor and terminal, and the result is converted at the end. While the
 * terminal is being read, EchoOff keeps its settings in globals shared with the signal handler, so
 * only one may live at a time.
 */
#include "tools/vesk/passphrase_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <cstdlib>
#include <cstring>

#include "platform/text/ansi_text.h"
#include "tools/vesk/tool_error.h"

namespace vesktool {
namespace {

std::string FdOption(const PassphraseRole& role) { return role.option_prefix + "-fd"; }
std::string EnvOption(const PassphraseRole& role) { return role.option_prefix + "-env"; }

// One line from `fd`, byte by byte so nothing past the line is consumed. A trailing CR LF or LF
// is dropped; end of input ends the line too.
void ReadLine(int fd, SecretText& line, const std::string& source) {
  line.Clear();
  for (;;) {
    char c = 0;
    const ssize_t got = read(fd, &c, 1);
    // A signal that merely interrupts the read must not lose the characters already collected.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw ToolError("cannot read the passphrase from " + source + ": " + std::strerror(errno));
    if (got == 0 || c == '\n') break;
    // Tested before appending, so exactly kMaxSecretText bytes pass and one more is refused.
    if (line.size() >= kMaxSecretText) throw ToolError("the passphrase from " + source + " is too long");
    line.Append(c);
  }
  if (line.view().ends_with('\r')) line.Truncate(line.size() - 1);
}

// The terminal's settings while echo is off, so that a signal can put them back.
int g_quiet_fd = -1;
// Global because a signal handler receives nothing but the signal number.
termios g_saved_settings{};

// Restores the echo, then raises the signal again under its default action, so the parent process
// sees the real cause of death. The calls used here are async-signal-safe under POSIX.
void RestoreEchoAndDie(int signal_number) {
  tcsetattr(g_quiet_fd, TCSAFLUSH, &g_saved_settings);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Echo off for as long as the object lives; an interrupt at the prompt does not leave the
// terminal silent.
class EchoOff {
 public:
  explicit EchoOff(int fd) {
    // Saved before the handlers are installed, as they rely on these settings. If this throws,
    // nothing has been changed yet.
    if (tcgetattr(fd, &g_saved_settings) != 0) throw ToolError("cannot switch off echo on the terminal");
    g_quiet_fd = fd;
    // Installed before the echo goes off, so no interrupt can fall between the two and leave the
    // terminal silent.
    for (size_t i = 0; i < std::size(kSignals); ++i) previous_[i] = std::signal(kSignals[i], RestoreEchoAndDie);
    termios quiet = g_saved_settings;
    // Only the echo is cleared; line editing such as backspace keeps working.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  ~EchoOff() {
    // The reverse order of the constructor: echo returns while the handlers are still in place.
    tcsetattr(g_quiet_fd, TCSAFLUSH, &g_saved_settings);
    for (size_t i = 0; i < std::size(kSignals); ++i) std::signal(kSignals[i], previous_[i]);
    g_quiet_fd = -1;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  void (*previous_[std::size(kSignals)])(int) = {};
};

class Terminal {
 public:
  // The controlling terminal, not standard input, so prompting works when input is redirected.
  Terminal() : fd_(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~Terminal() {
    if (fd_ >= 0) close(fd_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  bool ok() const { return fd_ >= 0; }

  void Ask(const std::string& prompt, SecretText& answer) {
    Say(prompt + ": ");
    {
      // The inner block ends the quiet period before the line break below, and also when ReadLine
      // throws.
      EchoOff quiet(fd_);
      ReadLine(fd_, answer, "the terminal");
    }
    // The user's own Enter was not echoed, so the cursor is still on the prompt line.
    Say("\n");
  }

 private:
  void Say(const std::string& text) {
    if (write(fd_, text.data(), text.size()) < 0) {
      // Nothing sensible to do: the answer is still read.
    }
  }
  int fd_;
};

void Prompt(const PassphraseRole& role, SecretText& utf8) {
  Terminal terminal;
  if (!terminal.ok()) {
    throw UsageError("no terminal to ask for the " + role.prompt + " on: give --" + FdOption(role) + " N or --" +
                     EnvOption(role) + " NAME");
  }
  std::string prompt = role.prompt;
  // The role's prompt must not be empty. The cast to unsigned char is needed because toupper is
  // undefined for negative values.
  prompt[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(prompt[0])));
  terminal.Ask(prompt, utf8);
  if (!role.confirm) return;
  SecretText again;
  terminal.Ask(prompt + " (again)", again);
  // Compared as typed, before conversion.
  if (again.view() != utf8.view()) throw ToolError("the two passphrases differ");
}

void ReadUtf8(const ParsedArgs& args, const PassphraseRole& role, SecretText& utf8) {
  RequireAtMostOne(args, {FdOption(role), EnvOption(role)});
  // A descriptor or variable that was given is final: if it fails, the terminal is not tried
  // instead.
  if (auto fd_text = args.Value(FdOption(role))) {
    const int fd = static_cast<int>(ParseNumber(*fd_text, "--" + FdOption(role), 65535));
    // The descriptor is left open, and one that supplies several passphrases is read a line at a
    // time.
    ReadLine(fd, utf8, "descriptor " + *fd_text);
  } else if (auto name = args.Value(EnvOption(role))) {
    const char* value = std::getenv(name->c_str());
    if (!value) throw UsageError("environment variable " + *name + " is not set");
    if (std::strlen(value) > kMaxSecretText) throw ToolError("the passphrase in " + *name + " is too long");
    // Taken whole, unlike a line from a descriptor: a trailing CR or LF stays part of the
    // passphrase.
    utf8.Assign(value);
  } else {
    Prompt(role, utf8);
  }
}

}  // namespace

std::vector<OptionSyntax> PassphraseOptions(const PassphraseRole& role) {
  return {
      {FdOption(role), "N", "read the " + role.prompt + " from file descriptor N (one line)"},
      {EnvOption(role), "NAME", "take the " + role.prompt + " from environment variable NAME"},
  };
}

void ReadPassphrase(const ParsedArgs& args, const PassphraseRole& role, SecretText& cp1251) {
  SecretText utf8;
  ReadUtf8(args, role, utf8);
  halcyra::AnsiText converted = halcyra::ToAnsi(utf8.view());
  // The converted length is checked separately from the UTF-8 length. The error waits until the
  // copy has been wiped, since throwing here would skip that.
  const bool fits = converted.size() <= kMaxSecretText;
  if (fits) cp1251.Assign(converted.bytes());
  // The converted copy is ours alone; wipe it before it is released.
  explicit_bzero(const_cast<char*>(converted.c_str()), converted.size());
  if (!fits) throw ToolError("the passphrase is too long");
}

}  // namespace vesktool
