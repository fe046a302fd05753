#pragma once
// What stands at a name in a folder other users may write to, read without following a link
// planted there, and the few changes the driver makes to such a name.
#include <cstdint>
#include <optional>
#include <string>

namespace halcyra {

enum class FileKind { Regular, Folder, Link, Other };

// Tells one file's state from another: a file replaced or changed differs in some field.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t file = 0;
  int64_t size = 0;
  int64_t modified = 0;  // in the system's own ticks
  int64_t changed = 0;   // when the file's data or attributes last changed
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileStatus {
  FileKind kind = FileKind::Other;
  bool readOnly = false;  // the owner may not write it
  FileIdentity identity;
};

// The status of the name itself (a link is reported as a link); nullopt when nothing is there
// or it cannot be read.
std::optional<FileStatus> NameStatus(const std::string& path);

// True when a regular file, not a link, stands at the name.
bool IsPlainFile(const std::string& path);

// Lets the owner write the regular file at the name. 0, or the system's error code (errno, on
// Windows GetLastError()); a name that is not a regular file is an invalid argument.
int MakeWritable(const std::string& path);

// Removes the name (a link itself, never its target). 0, or the system's error code.
int RemoveName(const std::string& path);

// The system's text for an error code as MakeWritable and RemoveName return them.
std::string SystemErrorText(int code);

}  // namespace halcyra
