#pragma once
// Ordered name/value list for headers and query parameters. Names match without regard to ASCII
// letter case; setting a present name replaces its value in place; setting an empty value removes
// the entry; a missing name reads as empty text.
#include <string>
#include <string_view>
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
  void Clear() { entries_.clear(); }
  // Zeroes the value of name before removing its entry: for credentials.
  void Wipe(std::string_view name);

  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

// Every entry as name + ": " + value + CR LF, in list order.
std::string HeaderLinesText(const NameValueList& headers);

}  // namespace halcyra
