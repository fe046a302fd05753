#include "driver/http/name_value_list.h"

#include <algorithm>

#include "driver/http/secret_text.h"
#include "driver/http/text_lines.h"

namespace halcyra {

namespace {

template <typename Entries>
auto FindEntry(Entries& entries, std::string_view name) {
  return std::find_if(entries.begin(), entries.end(),
                      [&](const auto& e) { return EqualsIgnoringAsciiCase(e.name, name); });
}

}  // namespace

std::string NameValueList::Get(std::string_view name) const {
  auto it = FindEntry(entries_, name);
  return it == entries_.end() ? std::string() : it->value;
}

void NameValueList::Set(std::string_view name, std::string_view value) {
  auto it = FindEntry(entries_, name);
  if (value.empty()) {
    if (it != entries_.end()) entries_.erase(it);
  } else if (it != entries_.end()) {
    it->value = value;
  } else {
    entries_.push_back({std::string(name), std::string(value)});
  }
}

void NameValueList::Wipe(std::string_view name) {
  auto it = FindEntry(entries_, name);
  if (it == entries_.end()) return;
  WipeString(it->value);
  entries_.erase(it);
}

std::string HeaderLinesText(const NameValueList& headers) {
  std::string text;
  for (const auto& [name, value] : headers) {
    text += name;
    text += ": ";
    text += value;
    text += kCrLf;
  }
  return text;
}

}  // namespace halcyra
