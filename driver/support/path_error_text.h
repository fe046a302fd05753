#pragma once
// The form of every file and folder failure a user reads: what failed, on which path, and why.
#include <string>

namespace halcyra {

// "<what> «<path>»: <the system's text for code>".
std::string PathErrorText(const std::string& what, const std::string& path, int code);

}  // namespace halcyra
