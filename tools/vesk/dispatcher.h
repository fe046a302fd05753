#pragma once
// Finds the subcommand named by the first words, parses its options, runs it inside a library
// session and turns every failure into one line on stderr and an exit status.
#include <span>
#include <string>

namespace vesktool {

// `args` are the words after the program name.
int RunTool(std::span<const std::string> args);

}  // namespace vesktool
