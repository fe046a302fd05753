#pragma once
// "eqhost shell": the calls of a script typed one at a time. At a terminal the line is edited
// with history and completion of the driver's method names; "help" lists the methods with the
// InData each takes, "help NAME" one of them; "quit", "exit" or end of input ends.
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/eqhost/script.h"

namespace eqhost {

struct ShellInput {
  std::istream& in;
  // Line editing and history (in `historyFile`) when reading from a terminal.
  bool terminal = false;
  std::string historyFile;
};

// 0 when every call answered ok, 1 otherwise. Prompts and help go to `err`.
int RunShell(ScriptSession& session, const std::vector<std::string>& methods, const ShellInput& input,
             std::ostream& err);

// The answer to a "help" line: every method, or the one named.
std::string ShellHelp(const std::vector<std::string>& methods, const std::string& line);

}  // namespace eqhost
