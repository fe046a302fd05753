#pragma once
// Opening a file named by the driver's UTF-8 text for reading with the C library: on Windows the
// narrow fopen takes the system's 8-bit code page, so the wide call is used there.
#include <cstdio>
#include <string>

namespace halcyra {

// The open file, or null with errno set, as std::fopen(path, "rb").
std::FILE* OpenForReading(const std::string& utf8Path);

}  // namespace halcyra
