#pragma once
// The Russian texts of the system's error numbers, for the failures a user reads: on a Russian
// Windows the system speaks Russian itself, here the C library speaks English.
#include <string>

namespace halcyra {

// The text of an errno value; one the table lacks reads "Системная ошибка <code>".
std::string ErrnoText(int code);

// "<what> «<path>»: <the text of code>", the form every file and folder failure takes.
std::string PathErrorText(const std::string& what, const std::string& path, int code);

}  // namespace halcyra
