#pragma once
// UTF-8 <-> UTF-16 and UTF-8 -> the system's ANSI code page for the log's Windows calls.
#include <string>
#include <string_view>

namespace halcyra::log_win {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
// Characters the code page lacks become its replacement character.
std::string Ansi(std::string_view utf8);

}  // namespace halcyra::log_win
