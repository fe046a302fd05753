#pragma once
// The debug log's file calls, the platform's part. Both raise DriverError with a text for the
// user when they fail.
#include <string>

namespace halcyra {

// The separator after the debug log's folder.
#ifdef _WIN32
inline constexpr char kDebugLogDelimiter = '\\';
#else
inline constexpr char kDebugLogDelimiter = '/';
#endif

// Creates `folder` with its missing parents and opens it to all users when it is not yet.
void PrepareDebugLogFolder(const std::string& folder);

// Appends `line` (UTF-8) to `file` with one write, so that concurrent writers cannot split it;
// a link in place of the file is not followed.
void AppendDebugLine(const std::string& file, const std::string& line);

}  // namespace halcyra
