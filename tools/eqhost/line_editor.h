#pragma once
// The shell's input at a terminal: line editing, a history kept in a file across sessions, and
// completion of the first word of a line from a list (the driver's method names).
#include <optional>
#include <string>
#include <vector>

namespace eqhost {

class LineEditor {
 public:
  // Prompts go to standard error, so standard output keeps only the calls' lines.
  LineEditor(std::string historyFile, std::vector<std::string> words);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // The next line typed, nullopt at end of input. A line not blank is added to the history.
  std::optional<std::string> Read(const std::string& prompt);

  // The words that complete `prefix` (letter case ignored), in list order.
  static std::vector<std::string> Completions(const std::vector<std::string>& words, const std::string& prefix);

 private:
  std::string history_;
};

}  // namespace eqhost
