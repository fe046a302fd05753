#include "tools/eqhost/shell.h"

#include <strings.h>

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>

#include "tools/eqhost/line_editor.h"
#include "tools/eqhost/method_shapes.h"

namespace eqhost {
namespace {

constexpr const char* kPrompt = "eqhost> ";
const std::vector<std::string> kShellWords = {"help", "quit", "exit", "@answer"};

std::string FirstWord(const std::string& line, std::string* rest = nullptr) {
  std::istringstream words(line);
  std::string word;
  words >> word;
  if (rest) {
    std::getline(words >> std::ws, *rest);
  }
  return word;
}

// Method names and the shell's words are matched without regard to letter case.
bool IsWord(const std::string& word, const char* expected) { return ::strcasecmp(word.c_str(), expected) == 0; }

}  // namespace

std::string ShellHelp(const std::vector<std::string>& methods, const std::string& line) {
  std::string name;
  FirstWord(line, &name);
  if (name.empty()) {
    return "Methods of the driver and the InData each takes (a JSON value after the name):\n" + MethodHelp(methods) +
           "Also: @answer VALUE (the next dialog's answer), help [NAME], quit.\n";
  }
  for (const std::string& method : methods) {
    if (IsWord(name, method.c_str())) return MethodHelp({method});
  }
  return "no method " + name + "\n";
}

int RunShell(ScriptSession& session, const std::vector<std::string>& methods, const ShellInput& input,
             std::ostream& err) {
  std::optional<LineEditor> editor;
  if (input.terminal) {
    std::vector<std::string> words = methods;
    words.insert(words.end(), kShellWords.begin(), kShellWords.end());
    editor.emplace(input.historyFile, std::move(words));
  }
  const std::function<std::optional<std::string>()> next = [&]() -> std::optional<std::string> {
    if (editor) return editor->Read(kPrompt);
    err << kPrompt << std::flush;
    std::string line;
    if (!std::getline(input.in, line)) return std::nullopt;
    return line;
  };
  bool allOk = true;
  while (const std::optional<std::string> line = next()) {
    const std::string word = FirstWord(*line);
    if (IsWord(word, "quit") || IsWord(word, "exit")) break;
    if (IsWord(word, "help")) {
      err << ShellHelp(methods, *line) << std::flush;
      continue;
    }
    if (const auto ok = session.RunLine(*line); ok && !*ok) allOk = false;
  }
  err << std::endl;
  return allOk ? 0 : 1;
}

}  // namespace eqhost
