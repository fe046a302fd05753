#include "tools/vesk/arguments.h"

#include <charconv>

#include "tools/vesk/tool_error.h"

namespace vesktool {
namespace {

// The pointer leads into syntax.options, so it is good only while the syntax lives and its options
// are not changed.
const OptionSyntax* FindOption(const CommandSyntax& syntax, std::string_view name) {
  for (const auto& option : syntax.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

[[noreturn]] void RejectUnknown(std::string_view name) {
  // A passphrase in argv is visible to every user through /proc; point at the safe ways instead.
  if (name.ends_with("passphrase") || name == "password" || name == "pin") {
    throw UsageError("passphrases are not taken on the command line: use --" + std::string(name) + "-fd N, --" +
                     std::string(name) + "-env NAME, or answer the prompt");
  }
  throw UsageError("unknown option --" + std::string(name));
}

}  // namespace

bool ParsedArgs::Has(std::string_view option) const { return values_.contains(option); }

// A flag that was given yields an empty string, not nullopt, so presence and content stay
// distinguishable.
std::optional<std::string> ParsedArgs::Value(std::string_view option) const {
  const auto found = values_.find(option);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::string ParsedArgs::Required(std::string_view option) const {
  auto value = Value(option);
  if (!value) throw UsageError("missing --" + std::string(option));
  return *value;
}

ParsedArgs ParseArguments(const CommandSyntax& syntax, std::span<const std::string> args) {
  ParsedArgs parsed;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A lone "-" counts as an operand because commands use it for a standard stream. After "--"
    // even a word like "--force" lands here.
    if (options_ended || word == "-" || !word.starts_with("-")) {
      parsed.operands_.push_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    if (word == "-h" || word == "--help") {
      parsed.help_requested_ = true;
      continue;
    }
    if (!word.starts_with("--")) throw UsageError("unknown option " + word);
    const size_t equals = word.find('=');
    // In "--out=x" the "=" is at index 5, so the name is the 3 characters from index 2. Only the
    // first "=" divides, so the value may hold more of them.
    const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const OptionSyntax* option = FindOption(syntax, name);
    if (!option) RejectUnknown(name);
    if (parsed.values_.contains(name)) throw UsageError("--" + name + " given twice");
    std::string value;
    if (option->value_name.empty()) {
      if (equals != std::string::npos) throw UsageError("--" + name + " takes no value");
    } else if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next word is taken as it stands, even with a leading dash; this is what makes "--out
      // -" work. Advancing i keeps it from being read again as an operand.
      value = args[++i];
    } else {
      throw UsageError("--" + name + " needs a value (" + option->value_name + ")");
    }
    parsed.values_.emplace(name, std::move(value));
  }
  // Help must work without the operands, so their count is not checked. Words are still parsed to
  // the end, and a bad option is reported even when help was asked for.
  if (parsed.help_requested_) return parsed;
  if (parsed.operands_.size() < syntax.min_operands) {
    throw UsageError("missing " + (syntax.operands.empty() ? std::string("operand") : syntax.operands));
  }
  if (parsed.operands_.size() > syntax.max_operands) {
    throw UsageError("unexpected argument '" + parsed.operands_[syntax.max_operands] + "'");
  }
  return parsed;
}

std::string HelpText(const CommandSyntax& syntax) {
  std::string text = "Usage: vesk " + syntax.name;
  if (!syntax.options.empty()) text += " [options]";
  if (!syntax.operands.empty()) text += " " + syntax.operands;
  text += "\n\n" + syntax.description + "\n";
  if (!syntax.options.empty()) text += "\nOptions:\n";
  for (const auto& option : syntax.options) {
    std::string left = "  --" + option.name;
    if (!option.value_name.empty()) left += " " + option.value_name;
    // Help starts at column 32. "  --out FILE" is 12 characters and gets 20 blanks; a left part of
    // 32 or more would touch the help, which therefore moves to the next line.
    if (left.size() < 32) {
      left.resize(32, ' ');
    } else {
      left += "\n" + std::string(32, ' ');
    }
    text += left + option.help + "\n";
  }
  text += "  -h, --help                    this text\n";
  return text;
}

uint32_t ParseNumber(std::string_view text, std::string_view what, uint32_t max) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > max) {
    throw UsageError(std::string(what) + " must be a number from 0 to " + std::to_string(max) + ", not '" +
                     std::string(text) + "'");
  }
  return static_cast<uint32_t>(value);
}

// Throws at the second option found. The message names the two in the order of the list passed in,
// not in the order the user typed them.
void RequireAtMostOne(const ParsedArgs& args, std::initializer_list<std::string_view> options) {
  std::string given;
  for (auto option : options) {
    if (!args.Has(option)) continue;
    if (!given.empty()) {
      throw UsageError("--" + given + " and --" + std::string(option) + " exclude each other");
    }
    given = option;
  }
}

}  // namespace vesktool
