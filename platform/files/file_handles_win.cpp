#include <windows.h>

#include <utility>

#include "platform/files/file_handles.h"
#include "platform/files/wide_text.h"

namespace halcyra::files {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kLargestWrite = 1u << 30;

HANDLE Native(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
intptr_t Value(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

bool IsDelimiter(wchar_t c) { return c == L'\\' || c == L'/'; }

// A name, not a path: opens relative to a folder stay inside it (no delimiter, drive or stream).
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

Status WideName(const Folder& folder, std::string_view name, std::wstring& out) {
  if (!PlainName(name)) return Status::System(ERROR_INVALID_NAME);
  try {
    out = WideFromUtf8(folder.path()) + L"\\" + WideFromUtf8(name);
  } catch (const std::exception&) {
    return Status::System(ERROR_INVALID_NAME);
  }
  return {};
}

// A link or junction, a folder, or anything but a file on a disk (a device name such as NUL)
// is no regular file.
Status RegularFacts(HANDLE handle, FileFacts& facts) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return Status::System(static_cast<int>(GetLastError()));
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      GetFileType(handle) != FILE_TYPE_DISK) {
    return {Problem::NotRegular, ERROR_CANT_ACCESS_FILE};
  }
  facts.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return {};
}

// Writers of a file take turns on one byte far past any end: appending handles alone do not
// keep two writers from landing at the same end everywhere (Wine), and no data is ever there.
class WriteTurn {
 public:
  explicit WriteTurn(HANDLE file) : file_(file) {
    OVERLAPPED at = Place();
    held_ = LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != FALSE;
  }
  ~WriteTurn() {
    OVERLAPPED at = Place();
    if (held_) UnlockFileEx(file_, 0, 1, 0, &at);
  }
  WriteTurn(const WriteTurn&) = delete;
  WriteTurn& operator=(const WriteTurn&) = delete;

 private:
  static OVERLAPPED Place() {
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFEu;
    at.OffsetHigh = 0x7FFFFFFFu;
    return at;
  }
  HANDLE file_;
  bool held_ = false;
};

}  // namespace

std::string SystemErrorText(int code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return text.empty() ? "error " + std::to_string(code) : Utf8FromWide(text);
}

void NativeHandle::reset() {
  if (valid()) CloseHandle(Native(release()));
}

Status Folder::Open(const std::string& path, Folder& out) {
  out = Folder();
  std::wstring wide;
  try {
    wide = WideFromUtf8(path);
  } catch (const std::exception&) {
    return Status::System(ERROR_INVALID_NAME);
  }
  while (wide.size() > 1 && IsDelimiter(wide.back()) && wide[wide.size() - 2] != L':') wide.pop_back();
  if (wide.empty()) wide = L".";
  // Held without delete sharing: it can be neither renamed nor replaced by a link while open.
  HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL | FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // A folder that is not there is a path not found, whichever component is missing.
    const DWORD error = GetLastError();
    return Status::System(static_cast<int>(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error));
  }
  NativeHandle held(Value(handle));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return Status::System(static_cast<int>(GetLastError()));
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return {Problem::NotRegular, ERROR_DIRECTORY};
  }
  out.handle_ = std::move(held);
  out.path_ = Utf8FromWide(wide);
  return {};
}

namespace {

// Opens `path` with CreateFileW and keeps it when it is a regular file.
Status OpenRegular(const std::wstring& path, DWORD access, DWORD disposition, NativeHandle& out, FileFacts& facts) {
  HANDLE handle = CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Status::System(static_cast<int>(GetLastError()));
  NativeHandle held(Value(handle));
  if (Status status = RegularFacts(handle, facts); !status) return status;
  out = std::move(held);
  return {};
}

}  // namespace

Status File::OpenForReading(const Folder& folder, std::string_view name, File& out) {
  out = File();
  std::wstring path;
  if (Status status = WideName(folder, name, path); !status) return status;
  return OpenRegular(path, GENERIC_READ | READ_CONTROL, OPEN_EXISTING, out.handle_, out.facts_);
}

Status File::OpenForAppend(const Folder& folder, std::string_view name, unsigned, File& out) {
  out = File();
  std::wstring path;
  if (Status status = WideName(folder, name, path); !status) return status;
  // Append access: each write lands at the end, also when another process appends too; read
  // access for taking turns. The file is there on every append but the first of a day: opened
  // as it is first, made exclusively only when missing, so that the caller learns a new file
  // began (and one made by another process meanwhile is opened as it is).
  constexpr DWORD kAccess = GENERIC_READ | FILE_APPEND_DATA | SYNCHRONIZE;
  Status status = OpenRegular(path, kAccess, OPEN_EXISTING, out.handle_, out.facts_);
  bool created = false;
  if (!status && status.problem == Problem::System && status.error == ERROR_FILE_NOT_FOUND) {
    status = OpenRegular(path, kAccess, CREATE_NEW, out.handle_, out.facts_);
    created = static_cast<bool>(status);
    if (!created && status.error == ERROR_FILE_EXISTS)
      status = OpenRegular(path, kAccess, OPEN_EXISTING, out.handle_, out.facts_);
  }
  out.facts_.created = created;
  return status;
}

Status File::CreateNew(const Folder& folder, std::string_view name, unsigned, File& out) {
  out = File();
  std::wstring path;
  if (Status status = WideName(folder, name, path); !status) return status;
  // CREATE_NEW never opens an existing name, a planted link or junction included.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
      return {Problem::NameTaken, static_cast<int>(error)};
    return Status::System(static_cast<int>(error));
  }
  out.facts_ = {0, true};
  out.handle_ = NativeHandle(Value(handle));
  return {};
}

int64_t File::Read(std::span<char> out, int& error) const {
  DWORD got = 0;
  const DWORD wanted = out.size() > kLargestWrite ? kLargestWrite : static_cast<DWORD>(out.size());
  if (!ReadFile(Native(handle()), out.data(), wanted, &got, nullptr)) {
    error = static_cast<int>(GetLastError());
    return -1;
  }
  return got;
}

Status File::WriteAll(std::string_view bytes) const {
  if (bytes.empty()) return {};
  WriteTurn turn(Native(handle()));
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD piece = bytes.size() > kLargestWrite ? kLargestWrite : static_cast<DWORD>(bytes.size());
    if (!WriteFile(Native(handle()), bytes.data(), piece, &written, nullptr) || written == 0)
      return Status::System(static_cast<int>(GetLastError()));
    bytes.remove_prefix(written);
  }
  return {};
}

Status File::Sync() const {
  return FlushFileBuffers(Native(handle())) ? Status{} : Status::System(static_cast<int>(GetLastError()));
}

Status File::Close() {
  if (!handle_.valid()) return {};
  return CloseHandle(Native(handle_.release())) ? Status{} : Status::System(static_cast<int>(GetLastError()));
}

FolderAndName SplitPath(const std::string& path) {
  const size_t delimiter = path.find_last_of("\\/");
  if (delimiter == std::string::npos) return {".", path};
  // "C:\x" keeps its root: "C:\" is a folder, "C:" alone would be the drive's current folder.
  if (delimiter == 0 || (delimiter == 2 && path[1] == ':'))
    return {path.substr(0, delimiter + 1), path.substr(delimiter + 1)};
  return {path.substr(0, delimiter), path.substr(delimiter + 1)};
}

}  // namespace halcyra::files
