#pragma once
// Opening a shared folder to the accounts of one machine that share the driver: read, write
// and traverse for the owner and the owning group, nothing for anyone else, given by the
// permission bits and the POSIX access list, plus a default access list on folders so that new
// files and subfolders inherit the same, and the set-group-id bit so that they keep the group.
// The group is the one the folder inherits from the data root (the package's "halcyra").
#include <string>

namespace halcyra {

// Opens `path` to its group and closes it to everyone else, unless it already is so, in which
// case nothing is written. Throws std::system_error with the system's text when the lists
// cannot be read or written (e.g. the path is missing or belongs to another user).
void OpenToGroup(const std::string& path);

// True when `path` is as OpenToGroup leaves it; false when it is not or cannot be read.
bool IsOpenToGroup(const std::string& path);

}  // namespace halcyra
