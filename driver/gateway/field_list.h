#pragma once
// The ordered lines of a gateway message or reply. A line's name is the text before its first
// "="; names match without regard to ASCII letter case. Lines without "=" (the XML of a
// point-information reply, say) are kept as they are but have no name.
#include <string>
#include <string_view>
#include <vector>

namespace halcyra {

class TFieldList {
 public:
  // The value after "=" of the first line of that name; empty when there is none.
  std::string Get(std::string_view name) const;
  // Replaces the first line of that name in place or appends one; an empty value removes it.
  void Set(std::string_view name, std::string_view value);
  // Index of the first line of that name, or -1.
  int IndexOfName(std::string_view name) const;

  void Clear() { lines_.clear(); }
  // Every line followed by CR LF.
  std::string Text() const;
  // Replaces the lines by the text split at CR LF, CR or LF.
  void SetText(std::string_view text);

  std::vector<std::string>& Lines() { return lines_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  size_t Count() const { return lines_.size(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace halcyra
