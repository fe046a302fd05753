#include "driver/http/text_lines.h"

#include "platform/text/ascii_case.h"

namespace halcyra {

bool LineReader::Next(std::string_view& line) {
  if (position_ >= text_.size()) return false;
  // A plain loop: find_first_of looks each byte up in the set through a call.
  size_t end = position_;
  while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
  if (end == text_.size()) {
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

void AppendLines(std::string& text, std::string_view lines) {
  LineReader reader(lines);
  std::string_view line;
  // Empty lines add nothing to an empty text.
  while (text.empty() && reader.Next(line)) AppendLine(text, line);
  std::string_view rest = reader.Rest();
  bool crlf_only = true;
  for (size_t i = 0; i < rest.size() && crlf_only; ++i) {
    if (rest[i] == '\n') crlf_only = i > 0 && rest[i - 1] == '\r';
    if (rest[i] == '\r') crlf_only = i + 1 < rest.size() && rest[i + 1] == '\n';
  }
  if (!crlf_only) {
    while (reader.Next(line)) AppendLine(text, line);
    return;
  }
  // The breaks are already those of the join: each remaining line is CR LF and the line, so the
  // rest goes over as one block, less the break at its very end (which starts no line).
  if (rest.empty()) return;
  if (rest.ends_with(kCrLf)) rest.remove_suffix(kCrLf.size());
  text += kCrLf;
  text += rest;
}

void AppendLine(std::string& text, std::string_view line) {
  if (!text.empty()) text += kCrLf;
  text += line;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) { return SameTextAscii(a, b); }

}  // namespace halcyra
