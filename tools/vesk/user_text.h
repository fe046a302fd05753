#pragma once
// The library speaks CP1251; the terminal and the command line speak UTF-8. Names cross here.
#include <string>
#include <string_view>

namespace vesktool {

// Key files and key cards keep at most 20 characters of an owner's name.
inline constexpr size_t kMaxUserIdChars = 20;

// A user ID from the command line, checked and converted for the library.
std::string UserIdForLibrary(std::string_view utf8);

// A name the library gave back, for display.
std::string FromLibraryText(std::string_view cp1251);

}  // namespace vesktool
