#pragma once
// The name a file of the driver's data folder goes to libvesk by. Its file exports take 8-bit
// names and open them as the platform does (on Windows in the process's ANSI code page, which
// need not be Cyrillic).
#include <string>

namespace halcyra {

// `path`: the driver's UTF-8 path of an existing file, or of a new one in an existing folder.
// Where the ANSI code page cannot spell it, the folders (and the file, when it exists) go by
// their short names. A name that has no such form is returned as well as it converts: the
// library then reports the file missing.
std::string LibraryFileName(const std::string& path);

}  // namespace halcyra
