#include "driver/http/text_lines.h"

#include <algorithm>

#include "driver/support/ascii_case.h"

namespace halcyra {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

void AppendLine(std::string& text, std::string_view line) {
  if (!text.empty()) text += kCrLf;
  text += line;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) { return SameTextAscii(a, b); }

}  // namespace halcyra
