#pragma once
// Opening a shared folder to every local user: read, write and traverse for the owner, the
// owning group and everyone else, given by the permission bits and the POSIX access list, plus
// a default access list on folders so that new files and subfolders inherit the same.
#include <string>

namespace halcyra {

// Grants everyone access to `path` unless the access lists already grant it, in which case
// nothing is written. Throws std::system_error with the system's text when the lists cannot be
// read or written (e.g. the path is missing or belongs to another user).
void OpenToAllUsers(const std::string& path);

// True when `path` already grants everyone access as OpenToAllUsers leaves it; false when it
// does not or cannot be read.
bool IsOpenToAllUsers(const std::string& path);

}  // namespace halcyra
