/*
 * Wraps the readline interface of the editline library, whose settings and callbacks belong to the
 * whole process, in an object. The constructor publishes the words, installs the completion hook
 * and loads the history; the destructor saves the history and takes the hook out again. Two
 * editors must not be alive together, because the second would replace the words of the first.
 */
#include "tools/eqhost/line_editor.h"

#include <editline/readline.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eqhost {
namespace {

// The library's completion callbacks are plain functions: the words of the one editor alive.
std::vector<std::string> gWords;

char* NextCompletion(const char* text, int state) {
  static std::vector<std::string> matches;
  static size_t next = 0;
  // The library asks for matches one call at a time, with state 0 for a new word and non-zero
  // afterwards. The list is therefore built on 0 and kept in statics between the calls; null ends
  // the series.
  if (state == 0) {
    matches = LineEditor::Completions(gWords, text);
    next = 0;
  }
  // The library releases each match with free, so it gets a copy made by strdup and not a pointer
  // into the list.
  return next < matches.size() ? ::strdup(matches[next++].c_str()) : nullptr;
}

char** Complete(const char* text, int start, int) {
  rl_attempted_completion_over = 1;  // no file names after the method
  // `start` is the offset of the word in the line, so only a word at the very beginning is
  // completed; the rest is JSON.
  return start == 0 ? rl_completion_matches(text, NextCompletion) : nullptr;
}

}  // namespace

LineEditor::LineEditor(std::string historyFile, std::vector<std::string> words) : history_(std::move(historyFile)) {
  gWords = std::move(words);
  rl_readline_name = "eqhost";
  rl_outstream = stderr;
  rl_attempted_completion_function = Complete;
  using_history();
  // An empty file name turns the kept history off. A read that fails, as in a first session
  // without a file, is ignored.
  if (!history_.empty()) read_history(history_.c_str());
}

LineEditor::~LineEditor() {
  if (!history_.empty()) write_history(history_.c_str());
  rl_attempted_completion_function = nullptr;
  gWords.clear();
}

std::optional<std::string> LineEditor::Read(const std::string& prompt) {
  char* raw = readline(prompt.c_str());
  if (raw == nullptr) return std::nullopt;
  std::string line(raw);
  // readline allocates each line for its caller, so it is freed once copied.
  std::free(raw);
  if (line.find_first_not_of(" \t") != std::string::npos) add_history(line.c_str());
  return line;
}

std::vector<std::string> LineEditor::Completions(const std::vector<std::string>& words, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& word : words) {
    // An empty prefix matches every word, so Tab on an empty line offers the whole list.
    if (word.size() >= prefix.size() && ::strncasecmp(word.c_str(), prefix.c_str(), prefix.size()) == 0) {
      found.push_back(word);
    }
  }
  return found;
}

}  // namespace eqhost
