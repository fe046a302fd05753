#pragma once
// A small command-line parser: long options ("--name value", "--name=value", flags), operands,
// "--" to end the options, "-h"/"--help". Everything it rejects is a UsageError.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesktool {

struct OptionSyntax {
  std::string name;        // without the leading "--"
  std::string value_name;  // empty for a flag
  std::string help;
};

struct CommandSyntax {
  std::string name;      // one or two words: "sign", "keycard write"
  std::string operands;  // shown in the usage line, e.g. "INPUT"
  std::string summary;   // one line in the list of commands
  std::string description;
  std::vector<OptionSyntax> options;
  size_t min_operands = 0;
  size_t max_operands = 0;
};

class ParsedArgs {
 public:
  bool help_requested() const { return help_requested_; }
  bool Has(std::string_view option) const;
  std::optional<std::string> Value(std::string_view option) const;
  // The option's value; a UsageError names the option when it is missing.
  std::string Required(std::string_view option) const;
  const std::vector<std::string>& operands() const { return operands_; }

 private:
  friend ParsedArgs ParseArguments(const CommandSyntax&, std::span<const std::string>);
  bool help_requested_ = false;
  std::map<std::string, std::string, std::less<>> values_;  // flags map to ""
  std::vector<std::string> operands_;
};

// `args` are the words after the command's name.
ParsedArgs ParseArguments(const CommandSyntax& syntax, std::span<const std::string> args);

// Usage line, description and options, for "vesk <command> --help".
std::string HelpText(const CommandSyntax& syntax);

// A decimal number in 0..max; `what` names it in the UsageError.
uint32_t ParseNumber(std::string_view text, std::string_view what, uint32_t max);

// At most one of the given options may be present.
void RequireAtMostOne(const ParsedArgs& args, std::initializer_list<std::string_view> options);

}  // namespace vesktool
