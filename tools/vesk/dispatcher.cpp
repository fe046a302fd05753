/*
 * Picks the command whose name covers the most leading words of the command line, runs it and
 * turns the outcome into an exit status. RunTool answers empty and help command lines itself;
 * otherwise RunCommand parses the words after the name and opens a library session around the run.
 * Failures travel as exceptions to the handlers at the end of RunTool, which choose between the
 * usage and the failure status.
 */
#include "tools/vesk/dispatcher.h"

#include <algorithm>
#include <iostream>

#include "tools/vesk/commands/command.h"
#include "tools/common/vesk_error_texts.h"
#include "tools/vesk/library_session.h"
#include "tools/vesk/tool_error.h"

namespace vesktool {
namespace {

// The number of words of `command`'s name that `args` starts with, or 0.
size_t MatchedWords(const Command& command, std::span<const std::string> args) {
  // Names hold one word or two parted by a space. For "a b", the words {"a", "b", "x"} give 2,
  // while {"a"} alone gives 0 and is left to the group check in RunTool.
  const std::string& name = command.syntax.name;
  const size_t space = name.find(' ');
  if (space == std::string::npos) return !args.empty() && args[0] == name ? 1 : 0;
  return args.size() >= 2 && args[0] == name.substr(0, space) && args[1] == name.substr(space + 1) ? 2 : 0;
}

std::string OverviewText(std::string_view group = {}) {
  std::string text =
      "Usage: vesk <command> [options]\n\nKey cards, RSA key pairs, signatures and encryption with libvesk.\n\n"
      "Commands:\n";
  // One column for the summaries, two spaces past the longest command name.
  size_t width = 0;
  // Measured over the whole table, not just the chosen group, so a group's listing has the same
  // column as the full one.
  for (const auto& command : AllCommands()) width = std::max(width, command.syntax.name.size());
  for (const auto& command : AllCommands()) {
    // The added space makes the group a whole word: "key" lists "key x" but not "keys x".
    if (!group.empty() && !command.syntax.name.starts_with(std::string(group) + " ")) continue;
    std::string left = "  " + command.syntax.name;
    // The 4 is the indent of two plus the gap of two: with a longest name of 10, summaries start
    // after 14 characters.
    left.resize(width + 4, ' ');
    text += left + command.syntax.summary + "\n";
  }
  text +=
      "\nPassphrases are never taken on the command line: each command that needs one reads it from\n"
      "a file descriptor (--passphrase-fd N), an environment variable (--passphrase-env NAME) or\n"
      "asks on the terminal without echo. Texts are UTF-8; names are kept in the keys as CP1251.\n"
      "On failure vesk prints the library's error code and its meaning and exits with status 1\n"
      "(2 for a wrong command line). Success lines go to standard error; every command takes\n"
      "--quiet to leave them out.\n\n"
      "The token commands load the PKCS#11 module given by --module, else the engine's module from\n"
      "the environment: VESK_ETOKEN_MODULE (engine 2), VESK_EXTENDED_TOKEN_MODULE and its fallback\n"
      "VESK_EXTENDED_TOKEN_FALLBACK_MODULE (engine 5), VESK_ISBC_TOKEN_MODULE (engine 6); unset, the\n"
      "engine's default module name is looked up on the loader's search path.\n\n"
      "Run 'vesk <command> --help' for a command's options; 'vesk --version' prints the version and\n"
      "the arithmetic kernel in use (VESK_KERNEL=portable|adx|ifma picks one).\n";
  return text;
}

int Fail(const std::string& line, int status) {
  std::cerr << "vesk: " << line << '\n';
  return status;
}

// The tool's version and the arithmetic kernel libvesk runs on (VESK_KERNEL may pick another).
int PrintVersion() {
  LibrarySession library;
  char kernel[64];
  // A negative result throws, so the buffer is printed only after the library has accepted the
  // request.
  Check(Crypt_Ctrl_Args(kEngine, CRYPT_CTRL_KERNEL_NAME, reinterpret_cast<intptr_t>(kernel), sizeof kernel, 0),
        "asking libvesk for its kernel");
  std::cout << "vesk " << VESK_TOOL_VERSION << "\nсборка: " << HALCYRA_BUILD_TEXT << "\nядро арифметики: " << kernel
            << '\n';
  return 0;
}

int RunCommand(const Command& command, std::span<const std::string> args) {
  const ParsedArgs parsed = ParseArguments(command.syntax, args);
  // Help is answered before the session exists, so it does not depend on libvesk starting up.
  if (parsed.help_requested()) {
    std::cout << HelpText(command.syntax);
    return 0;
  }
  SetQuiet(parsed.Has("quiet"));
  // Outlives the call below, so key handles local to the command are closed while the library is
  // still initialised.
  LibrarySession library;
  return command.run(parsed);
}

}  // namespace

int RunTool(std::span<const std::string> args) {
  if (args.empty()) {
    std::cerr << OverviewText();
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::cout << OverviewText();
    return 0;
  }
  const Command* chosen = nullptr;
  size_t words = 0;
  for (const auto& command : AllCommands()) {
    // The longest match wins, and of equal matches the first. The pointer is used after the loop,
    // so AllCommands must refer to a lasting table.
    if (const size_t matched = MatchedWords(command, args); matched > words) chosen = &command, words = matched;
  }
  try {
    // Inside the try block because opening the session or asking for the kernel can throw.
    if (args[0] == "--version") return PrintVersion();
    if (!chosen) {
      const bool is_group = std::any_of(AllCommands().begin(), AllCommands().end(),
                                        [&](const Command& c) { return c.syntax.name.starts_with(args[0] + " "); });
      if (is_group) {
        // Asked for, the group's listing is a success on standard output; a bare or misspelt
        // subcommand gets the same text on standard error with the usage status.
        const bool help = args.size() > 1 && (args[1] == "--help" || args[1] == "-h");
        (help ? std::cout : std::cerr) << OverviewText(args[0]);
        return help ? 0 : kExitUsage;
      }
      throw UsageError("unknown command '" + args[0] + "'");
    }
    // Drops the matched name: after a two-word command, parsing starts at args[2].
    return RunCommand(*chosen, args.subspan(words));
  } catch (const UsageError& error) {
    // Once a command was chosen the hint leads to its own options, otherwise to the general help.
    const std::string hint = chosen ? "vesk " + chosen->syntax.name + " --help" : "vesk --help";
    return Fail(std::string(error.what()) + "\nTry '" + hint + "'.", kExitUsage);
  } catch (const LibraryError& error) {
    return Fail(halcyra::tools::DescribeFailure(error.what(), error.code()), kExitFailure);
  } catch (const std::exception& error) {
    return Fail(error.what(), kExitFailure);
  }
}

}  // namespace vesktool
