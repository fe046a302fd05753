#pragma once
// Ordered name/value list for headers and query parameters. Names match without regard to ASCII
// letter case; setting a present name replaces its value in place; setting an empty value removes
// the entry; a missing name reads as empty text. Lookups go through an index, so a list filled
// from a hostile answer's many lines costs time linear in them.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halcyra {

class NameValueList {
 public:
  struct Entry {
    std::string name;
    std::string value;
  };

  std::string Get(std::string_view name) const;
  void Set(std::string_view name, std::string_view value);
  void Clear();
  // Zeroes the value of name before removing its entry: for credentials.
  void Wipe(std::string_view name);

  bool empty() const { return size() == 0; }
  size_t size() const { return entries_.size() - removed_; }
  std::vector<Entry>::const_iterator begin() const {
    Compact();
    return entries_.begin();
  }
  std::vector<Entry>::const_iterator end() const {
    Compact();
    return entries_.end();
  }

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  struct SameName {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  void Remove(size_t index, bool wipe);
  // Drops removed entries; their places are kept until the list is walked, so that a removal
  // does not shift the entries behind it each time.
  void Compact() const;

  // A removed entry keeps its place with an empty value (a live value is never empty).
  mutable std::vector<Entry> entries_;
  mutable std::unordered_map<std::string, size_t, NameHash, SameName> index_;
  mutable size_t removed_ = 0;
};

// Every entry as name + ": " + value + CR LF, in list order.
std::string HeaderLinesText(const NameValueList& headers);

}  // namespace halcyra
