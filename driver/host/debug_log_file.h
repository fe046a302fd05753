#pragma once
// The debug log's file calls, the platform's part. Both raise DriverError with a text for the
// user when they fail.
#include <string>
#include <string_view>

#include "platform/files/file_handles.h"

namespace halcyra {

// The separator after the debug log's folder.
#ifdef _WIN32
inline constexpr char kDebugLogDelimiter = '\\';
#else
inline constexpr char kDebugLogDelimiter = '/';
#endif

// Creates `folder` with its missing parents and opens it to its group when it is not yet.
void PrepareDebugLogFolder(const std::string& folder);

// Opens the prepared folder for the appends of its lines.
void OpenDebugLogFolder(const std::string& path, files::Folder& folder);

// Appends `line` (UTF-8; on Windows written in the system's 8-bit code page) to the file `name`
// of `folder` (opened from `path`) with one write, so that concurrent writers cannot split it.
// Only a regular file is written: a link, FIFO or device at the name is refused without waiting
// on it. A new day's file is made 0660, and its making removes the days past the retention period.
void AppendDebugLine(const files::Folder& folder, const std::string& path, std::string_view name,
                     std::string_view line);

// The same for bytes already in the file's encoding.
void AppendDebugBytes(const files::Folder& folder, const std::string& path, std::string_view name,
                      std::string_view bytes);

}  // namespace halcyra
