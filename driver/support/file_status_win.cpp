#include "driver/support/file_status.h"

#include <windows.h>

#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

// Shares everything, so that holding the handle does not stop others from reading, writing,
// renaming or deleting the file.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The name itself is opened: a link or junction there is not followed.
class NameHandle {
 public:
  // Does not throw when the path cannot be converted; that case is recorded as ERROR_INVALID_NAME.
  // Callers must test error() before using the handle.
  NameHandle(const std::string& path, DWORD access) {
    try {
      // Backup semantics are what lets CreateFileW open a folder; without them NameStatus could
      // not report one.
      handle_ = CreateFileW(WideFromUtf8(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      error_ = handle_ == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    } catch (const std::exception&) {
      error_ = ERROR_INVALID_NAME;
    }
  }
  ~NameHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  NameHandle(const NameHandle&) = delete;
  NameHandle& operator=(const NameHandle&) = delete;
  HANDLE get() const { return handle_; }
  DWORD error() const { return error_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  DWORD error_ = 0;
};

FileKind KindOf(HANDLE handle, DWORD attributes) {
  // Tested first because a junction carries the folder attribute as well and would otherwise be
  // reported as a folder.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FileKind::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::Folder;
  if (GetFileType(handle) != FILE_TYPE_DISK) return FileKind::Other;
  return FileKind::Regular;
}

std::optional<FileStatus> StatusOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  // The second query is needed for ChangeTime, which BY_HANDLE_FILE_INFORMATION lacks.
  FILE_BASIC_INFO times{};
  if (!GetFileInformationByHandle(handle, &info) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
    return std::nullopt;
  FileStatus status;
  status.kind = KindOf(handle, info.dwFileAttributes);
  status.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  // The file index and size arrive as 32-bit halves: high 1 and low 2 make 0x100000002.
  status.identity = {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                     static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
                     times.LastWriteTime.QuadPart, times.ChangeTime.QuadPart};
  return status;
}

}  // namespace

std::optional<FileStatus> NameStatus(const std::string& path) {
  const NameHandle name(path, FILE_READ_ATTRIBUTES);
  if (name.error() != 0) return std::nullopt;
  return StatusOf(name.get());
}

bool IsPlainFile(const std::string& path) {
  const auto status = NameStatus(path);
  return status && status->kind == FileKind::Regular;
}

// Through the handle of the name itself, so a link planted meanwhile is not written through.
int MakeWritable(const std::string& path) {
  // Both rights are needed, as the same handle reads the attributes and then sets them.
  const NameHandle name(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
  if (name.error() != 0) return static_cast<int>(name.error());
  const auto status = StatusOf(name.get());
  if (!status) return static_cast<int>(GetLastError());
  if (status->kind != FileKind::Regular) return ERROR_INVALID_PARAMETER;
  if (!status->readOnly) return 0;
  FILE_BASIC_INFO basic{};  // zero times are left as they are
  // The current attributes are read first so that hidden, archive and the like survive the change.
  if (!GetFileInformationByHandleEx(name.get(), FileBasicInfo, &basic, sizeof basic))
    return static_cast<int>(GetLastError());
  basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;
  basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
  basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  // Zero attributes would mean "leave unchanged", like the zero times. A file whose sole attribute
  // was read-only would then keep it, so the explicit normal attribute is set instead.
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(name.get(), FileBasicInfo, &basic, sizeof basic))
    return static_cast<int>(GetLastError());
  return 0;
}

int RemoveName(const std::string& path) {
  try {
    return DeleteFileW(WideFromUtf8(path).c_str()) ? 0 : static_cast<int>(GetLastError());
  } catch (const std::exception&) {
    // A path that cannot be converted yields the same code as in NameHandle.
    return ERROR_INVALID_NAME;
  }
}

std::string SystemErrorText(int code) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 && text ? std::wstring(text, length) : std::wstring();
  if (text) LocalFree(text);
  // The system ends its texts with a line break.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  if (message.empty()) return "error " + std::to_string(code);
  return Utf8FromWide(message);
}

}  // namespace halcyra
