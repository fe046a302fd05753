#pragma once
// Small text helpers shared by the HTTP message parsers.
#include <string>
#include <string_view>
#include <vector>

namespace halcyra {

inline constexpr std::string_view kCrLf = "\r\n";

// Splits at CR, LF or CR LF; a break at the very end gives no extra empty line.
std::vector<std::string_view> SplitLines(std::string_view text);

// The same lines one at a time, without a table of them: parsers of long answers walk them so.
class LineReader {
 public:
  explicit LineReader(std::string_view text, size_t position = 0) : text_(text), position_(position) {}
  // The next line without its break; false at the end of the text.
  bool Next(std::string_view& line);
  // Where the next line starts.
  size_t Position() const { return position_; }
  std::string_view Rest() const { return text_.substr(position_); }

 private:
  std::string_view text_;
  size_t position_;
};

// Appends a line to text, with CR LF in front only when text already holds something.
void AppendLine(std::string& text, std::string_view line);

// AppendLine for every line of lines, in one block where the breaks are already CR LF.
void AppendLines(std::string& text, std::string_view lines);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace halcyra
