#pragma once
// The few calls of the base log that differ between platforms: thread and process ids, where the
// module and the executable are, and the daily file's folder and append. The log folders are
// shared by the accounts of the machine, so nothing here follows a link.
#include <cstdint>
#include <functional>
#include <string>

namespace halcyra {

// The separator the log puts after a folder; both '/' and '\' end a component on Windows.
#ifdef _WIN32
inline constexpr char kLogPathDelimiter = '\\';
inline bool IsLogPathDelimiter(char c) { return c == '\\' || c == '/'; }
#else
inline constexpr char kLogPathDelimiter = '/';
inline bool IsLogPathDelimiter(char c) { return c == '/'; }
#endif

uint32_t CurrentProcessId();

// Load address of the module that holds `anchor`; 0 when the loader does not know it.
uintptr_t ModuleInstanceOf(const void* anchor);

// Creates `folder` with its missing parents; failures are left to the write that follows.
void CreateLogFolder(const std::string& folder);

// Removes the plain file at `path`; anything else there is left alone.
void RemoveLogFile(const std::string& path);

// Appends `text()` to the file `name` inside `folder`, creating it, with one positioned-at-end
// write. Neither the folder's last component nor the file may be a link, and only a regular
// file is written (a FIFO or device there is refused without waiting on it). The text is made
// only once the file is open, so that a folder that stays broken costs little per line. A new
// day's file is made 0660 and removes the day files past the retention period. False when
// nothing could be written.
bool AppendToLogFile(const std::string& folder, const std::string& name, const std::function<std::string()>& text);

// The same for bytes already in the file's encoding (the platform's part converts the text).
bool AppendLogBytes(const std::string& folder, const std::string& name, const std::function<std::string()>& bytes);

}  // namespace halcyra
