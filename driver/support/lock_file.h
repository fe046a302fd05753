#pragma once
// The platform's side of FileLock (lock_file.cpp, lock_file_win.cpp): a lock file opened without
// following links, and its exclusive lock tried without waiting.
#include <cstdint>
#include <string>

namespace halcyra {

using LockFileHandle = intptr_t;  // a descriptor, or a Windows handle
inline constexpr LockFileHandle kNoLockFile = -1;

// Opens, creating it when missing, the regular file at `utf8Path`; kNoLockFile with the system's
// error code in `error` otherwise (a link, a folder or a device is an error too).
LockFileHandle OpenLockFile(const std::string& utf8Path, int& error);

// True once the lock is taken; false with `error` 0 while another holder has it.
bool TryLockFile(LockFileHandle file, int& error);

// Releases the lock with the file.
void CloseLockFile(LockFileHandle file);

}  // namespace halcyra
