#pragma once
// The environment a shell needs to point the driver at a running emulator, as lines that a
// shell's eval takes.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace halcyra::emulator {

// `text` in single quotes, each quote inside written '\''.
std::string ShellQuoted(std::string_view text);

// "export NAME='value'" lines: the ready information's environment for the driver, then the
// emulator's own pid, control URL, state folder, gateway public key and its serial.
std::string ExportLines(const nlohmann::ordered_json& ready);

}  // namespace halcyra::emulator
