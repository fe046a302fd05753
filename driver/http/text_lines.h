#pragma once
// Small text helpers shared by the HTTP message parsers.
#include <string>
#include <string_view>
#include <vector>

namespace halcyra {

inline constexpr std::string_view kCrLf = "\r\n";

// Splits at CR, LF or CR LF; a break at the very end gives no extra empty line.
std::vector<std::string_view> SplitLines(std::string_view text);

// Appends a line to text, with CR LF in front only when text already holds something.
void AppendLine(std::string& text, std::string_view line);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace halcyra
