#pragma once
// One subcommand of the tool: what --help says about it, and what it does.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/vesk/arguments.h"

namespace vesktool {

struct Command {
  CommandSyntax syntax;
  // Runs with the library initialised; returns the exit status. Failures are thrown.
  std::function<int(const ParsedArgs&)> run;
};

Command KeycardWriteCommand();
Command KeycardReadCommand();
Command GenkeyCommand();
Command ExportSecretCommand();
Command ExportPublicCommand();
Command ListCommand();
Command SignCommand();
Command VerifyCommand();
Command EncryptCommand();
Command DecryptCommand();
// The `token ...` commands, which work on a hardware token through a token engine.
std::vector<Command> TokenCommands();

// Every command, in the order `vesk --help` lists them.
const std::vector<Command>& AllCommands();

// The library takes lengths as int.
int LengthForLibrary(std::string_view bytes, std::string_view what);

// Messages for the operator go to stderr, prefixed like errors, so stdout carries data only.
// A success line is left out under --quiet; a warning never is.
void Report(const std::string& line);
void Warn(const std::string& line);
void SetQuiet(bool quiet);

// The option every command takes.
OptionSyntax QuietOption();

}  // namespace vesktool
