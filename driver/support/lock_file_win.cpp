#include "driver/support/lock_file.h"

#include <windows.h>

#include "driver/support/wide_text.h"

namespace halcyra {

LockFileHandle OpenLockFile(const std::string& utf8Path, int& error) {
  // The reparse point itself is opened, never what it points to, and then refused.
  HANDLE file = ::CreateFileW(WideFromUtf8(utf8Path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = static_cast<int>(::GetLastError());
    return kNoLockFile;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    ::CloseHandle(file);
    error = ERROR_INVALID_NAME;
    return kNoLockFile;
  }
  error = 0;
  return reinterpret_cast<LockFileHandle>(file);
}

bool TryLockFile(LockFileHandle file, int& error) {
  OVERLAPPED start{};
  if (::LockFileEx(reinterpret_cast<HANDLE>(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &start)) {
    error = 0;
    return true;
  }
  const DWORD code = ::GetLastError();
  error = code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? 0 : static_cast<int>(code);
  return false;
}

// Closing the last handle releases the lock.
void CloseLockFile(LockFileHandle file) { ::CloseHandle(reinterpret_cast<HANDLE>(file)); }

}  // namespace halcyra
