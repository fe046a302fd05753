#include "driver/http/name_value_list.h"

#include <algorithm>
#include <cstdint>

#include "driver/support/secure_wipe.h"
#include "driver/http/text_lines.h"
#include "platform/text/ascii_case.h"

namespace halcyra {

// Must fold case as SameName does, or "Host" and "host" would land under different hashes and be
// stored twice.
size_t NameValueList::NameHash::operator()(std::string_view name) const {
  // FNV-1a over the lower-cased bytes, 64-bit wide on either word size.
  uint64_t hash = 14695981039346656037ull;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(AsciiLower(c));
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

bool NameValueList::SameName::operator()(std::string_view a, std::string_view b) const { return SameTextAscii(a, b); }

std::string NameValueList::Get(std::string_view name) const {
  auto found = index_.find(name);
  return found == index_.end() ? std::string() : entries_[found->second].value;
}

void NameValueList::Set(std::string_view name, std::string_view value) {
  auto found = index_.find(name);
  if (value.empty()) {
    if (found != index_.end()) Remove(found->second, false);
  } else if (found != index_.end()) {
    // Only the value changes; the name keeps the spelling it was first set with.
    entries_[found->second].value = value;
  } else {
    entries_.push_back({std::string(name), std::string(value)});
    index_.emplace(std::string(name), entries_.size() - 1);
  }
}

void NameValueList::Clear() {
  entries_.clear();
  index_.clear();
  removed_ = 0;
}

void NameValueList::Wipe(std::string_view name) {
  auto found = index_.find(name);
  if (found != index_.end()) Remove(found->second, true);
}

// Wiping comes before clear, which would leave the old bytes in the buffer. With 40 places, the
// 21st removal triggers Compact, after which entry and earlier positions are no longer valid.
void NameValueList::Remove(size_t index, bool wipe) {
  Entry& entry = entries_[index];
  index_.erase(entry.name);
  if (wipe) WipeString(entry.value);
  entry.value.clear();
  ++removed_;
  // Keeps the dead places fewer than the live ones, so memory stays in proportion.
  if (removed_ > 16 && removed_ > entries_.size() / 2) Compact();
}

void NameValueList::Compact() const {
  if (removed_ == 0) return;
  std::erase_if(entries_, [](const Entry& e) { return e.value.empty(); });
  removed_ = 0;
  // Keys of removed entries are already gone, so this only corrects positions: with the first of
  // three removed, the second moves from 1 to 0.
  for (size_t i = 0; i < entries_.size(); ++i) index_[entries_[i].name] = i;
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
