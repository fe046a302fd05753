// The catalog download's files on Windows: the replacement file and the copy of the test catalog.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <memory>

#include "driver/catalog/catalog_errors.h"
#include "driver/gateway/file_download.h"
#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

// The platform's text for a code: the internet API's own table first, then the system's;
// trailing blanks, line breaks and the full stop dropped.
std::string MessageText(DWORD code) {
  wchar_t* text = nullptr;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM;
  DWORD length = FormatMessageW(flags, GetModuleHandleW(L"wininet.dll"), code, 0,
                                reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() <= L' ' || message.back() == L'.')) message.pop_back();
  return Utf8FromWide(message);
}

SystemError TextError(DWORD code) {
  if (code == 0) return SystemError("A call to an OS function failed");
  return SystemError("System Error.  Code: " + std::to_string(code) + ".\r\n" + MessageText(code));
}

SystemError LastError() { return TextError(GetLastError()); }

// A new file beside the target, never an existing one (a link planted at a guessed name makes
// the creation fail rather than be written through); removed unless committed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    static LONG counter = 0;
    std::wstring base = WideFromUtf8(target) + L".";
    for (int attempt = 0; attempt < 100; ++attempt) {
      wchar_t suffix[32];
      std::swprintf(suffix, 32, L"%08lx%04lx", GetCurrentProcessId() ^ GetTickCount(),
                    static_cast<unsigned long>(InterlockedIncrement(&counter) & 0xFFFF));
      path_ = base + suffix;
      handle_ = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle_ != INVALID_HANDLE_VALUE) return;
      if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw LastError();
  }
  ~TemporaryFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (!committed_) DeleteFileW(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void Write(const void* data, DWORD size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      DWORD written = 0;
      if (!WriteFile(handle_, bytes, size, &written, nullptr)) throw LastError();
      bytes += written;
      size -= written;
    }
  }

  // Closes the file and moves it over the target: a link at the target is replaced, not followed.
  void Commit(const std::string& target) {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) throw LastError();
    std::wstring target_path = WideFromUtf8(target);
    if (!MoveFileExW(path_.c_str(), target_path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      throw LastError();
    }
    committed_ = true;
  }

 private:
  std::wstring path_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool committed_ = false;
};

}  // namespace

class ReplacementFile::Platform : public TemporaryFile {
 public:
  using TemporaryFile::TemporaryFile;
};

ReplacementFile::ReplacementFile(const std::string& target)
    : file_(std::make_unique<Platform>(target)), target_(target) {}

ReplacementFile::~ReplacementFile() = default;

void ReplacementFile::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    file_->Write(bytes, piece);
    bytes += piece;
    size -= piece;
  }
}

void ReplacementFile::Commit() { file_->Commit(target_); }

bool ReplaceFileWithCopy(const std::string& source, const std::string& target) {
  try {
    std::wstring source_path = WideFromUtf8(source);
    HANDLE in = CreateFileW(source_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    std::unique_ptr<void, decltype(&CloseHandle)> closer(in, &CloseHandle);
    TemporaryFile file(target);
    char buffer[8192];
    while (true) {
      DWORD got = 0;
      if (!ReadFile(in, buffer, sizeof buffer, &got, nullptr)) return false;
      if (got == 0) break;
      file.Write(buffer, got);
    }
    file.Commit(target);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace halcyra
