#pragma once
// Runs the built vesk program in a new session (no controlling terminal, so it never prompts)
// and collects its exit status and output.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesktool::test {

struct ToolCall {
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> environment;  // added to the test's own
  std::optional<std::string> fd3;                                // readable on descriptor 3
  std::string stdin_text;
};

struct ToolResult {
  int status = -1;
  std::string out;
  std::string err;
};

ToolResult RunVesk(const ToolCall& call);

}  // namespace vesktool::test
