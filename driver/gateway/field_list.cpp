#include "driver/gateway/field_list.h"

#include "driver/http/text_lines.h"
#include "platform/text/ascii_case.h"

namespace halcyra {

int TFieldList::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view line = lines_[i];
    size_t equals = line.find('=');
    if (equals != std::string_view::npos && SameTextAscii(line.substr(0, equals), name)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string TFieldList::Get(std::string_view name) const {
  int index = IndexOfName(name);
  if (index < 0) return {};
  const std::string& line = lines_[static_cast<size_t>(index)];
  // Cutting at the first "=" keeps later ones in the value: "A=b=c" gives "b=c".
  return line.substr(line.find('=') + 1);
}

void TFieldList::Set(std::string_view name, std::string_view value) {
  int index = IndexOfName(name);
  if (value.empty()) {
    // Just the first match goes; a later duplicate would then be found instead.
    if (index >= 0) lines_.erase(lines_.begin() + index);
    return;
  }
  std::string line = std::string(name) + "=" + std::string(value);
  if (index >= 0) {
    lines_[static_cast<size_t>(index)] = std::move(line);
  } else {
    lines_.push_back(std::move(line));
  }
}

std::string TFieldList::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void TFieldList::SetText(std::string_view text) {
  lines_.clear();
  for (std::string_view line : SplitLines(text)) lines_.emplace_back(line);
}

}  // namespace halcyra
