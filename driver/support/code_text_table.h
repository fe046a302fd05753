#pragma once
// A table of texts by number (error codes, statuses) and its lookup: the one form every such
// table of user-visible texts takes.
#include <algorithm>
#include <span>

namespace halcyra {

struct CodeText {
  long code;
  const char* text;
};

// The text of `code`, or nullptr when the table has none.
inline const char* FindCodeText(std::span<const CodeText> table, long code) {
  const auto found = std::ranges::find(table, code, &CodeText::code);
  return found == table.end() ? nullptr : found->text;
}

}  // namespace halcyra
