#include "driver/http/text_lines.h"

#include "driver/support/ascii_case.h"

namespace halcyra {

bool LineReader::Next(std::string_view& line) {
  if (position_ >= text_.size()) return false;
  size_t end = text_.find_first_of("\r\n", position_);
  if (end == std::string_view::npos) {
    line = text_.substr(position_);
    position_ = text_.size();
    return true;
  }
  line = text_.substr(position_, end - position_);
  position_ = end + 1;
  if (text_[end] == '\r' && position_ < text_.size() && text_[position_] == '\n') ++position_;
  return true;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  LineReader reader(text);
  for (std::string_view line; reader.Next(line);) lines.push_back(line);
  return lines;
}

void AppendLine(std::string& text, std::string_view line) {
  if (!text.empty()) text += kCrLf;
  text += line;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) { return SameTextAscii(a, b); }

}  // namespace halcyra
