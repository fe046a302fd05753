#include <climits>
#include <iostream>

#include "tools/vesk/commands/command.h"
#include "tools/vesk/tool_error.h"

namespace vesktool {

const std::vector<Command>& AllCommands() {
  static const std::vector<Command> commands = [] {
    std::vector<Command> all = {
        KeycardWriteCommand(), KeycardReadCommand(), GenkeyCommand(), ExportSecretCommand(), ExportPublicCommand(),
        ListCommand(),         SignCommand(),        VerifyCommand(), EncryptCommand(),      DecryptCommand(),
    };
    for (Command& command : TokenCommands()) all.push_back(std::move(command));
    for (Command& command : all) command.syntax.options.push_back(QuietOption());
    return all;
  }();
  return commands;
}

int LengthForLibrary(std::string_view bytes, std::string_view what) {
  // Room is left for what the library adds around the text in its own buffers.
  constexpr size_t kLimit = INT_MAX / 4;
  // The check precedes the cast, which could otherwise turn a huge size into a negative length.
  if (bytes.size() > kLimit) throw ToolError(std::string(what) + " is too large");
  return static_cast<int>(bytes.size());
}

namespace {
bool quiet_reports = false;
}  // namespace

void Warn(const std::string& line) { std::cerr << "vesk: " << line << '\n'; }

void Report(const std::string& line) {
  if (!quiet_reports) Warn(line);
}

void SetQuiet(bool quiet) { quiet_reports = quiet; }

OptionSyntax QuietOption() { return {"quiet", "", "no success line on standard error (the exit status tells)"}; }

}  // namespace vesktool
