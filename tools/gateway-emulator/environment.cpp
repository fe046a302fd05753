/*
 * Turns the ready information into export lines for a shell's eval: Text flattens a JSON value,
 * ShellQuoted guards it and Export joins it to its name.
 */
#include "tools/gateway-emulator/environment.h"

namespace halcyra::emulator {
namespace {

std::string Export(std::string_view name, std::string_view value) {
  return "export " + std::string(name) + "=" + ShellQuoted(value) + "\n";
}

// A string loses its JSON quotes and null becomes empty text; a number keeps its digits, so 4711
// gives 4711.
std::string Text(const nlohmann::ordered_json& value) {
  return value.is_string() ? value.get<std::string>() : value.is_null() ? std::string() : value.dump();
}

}  // namespace

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so this closes them, adds an escaped quote
      // and reopens them: a'b becomes 'a'\''b'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string ExportLines(const nlohmann::ordered_json& ready) {
  std::string lines;
  for (const auto& [name, value] : ready.at("environment").items()) lines += Export(name, Text(value));
  lines += Export("GATEWAY_EMULATOR_PID", Text(ready.at("pid")));
  lines += Export("GATEWAY_EMULATOR_CONTROL", Text(ready.at("control_url")));
  lines += Export("GATEWAY_EMULATOR_STATE_DIR", Text(ready.at("state_dir")));
  lines += Export("GATEWAY_EMULATOR_PUBLIC_KEY", Text(ready.at("gateway_public_key")));
  lines += Export("GATEWAY_EMULATOR_KEY_SERIAL", Text(ready.at("gateway_key_serial")));
  return lines;
}

}  // namespace halcyra::emulator
