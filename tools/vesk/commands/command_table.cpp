/*
 * Joins the separately defined commands into one table and holds two small helpers the commands
 * share, for length checks and operator messages.
 */
#include <climits>
#include <iostream>

#include "tools/vesk/commands/command.h"
#include "tools/vesk/tool_error.h"

namespace vesktool {

const std::vector<Command>& AllCommands() {
  // Built on the first call and kept until exit, so references into it stay good.
  static const std::vector<Command> commands = [] {
    std::vector<Command> all = {
        KeycardWriteCommand(), KeycardReadCommand(), GenkeyCommand(), ExportSecretCommand(),
        ExportPublicCommand(), ListCommand(),        SignCommand(),   VerifyCommand(),
        EncryptCommand(),      DecryptCommand(),
    };
    for (Command& command : TokenCommands()) all.push_back(std::move(command));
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

void Report(const std::string& line) { std::cerr << "vesk: " << line << '\n'; }

}  // namespace vesktool
