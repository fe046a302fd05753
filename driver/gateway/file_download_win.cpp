/*
 * Does the download and the file replacement through WinINet and the Win32 file calls.
 * DownloadFile checks the address, the address reached after redirects, the status and the
 * announced length before it creates a temporary file, then copies chunks into it and commits once
 * the byte count matches. Failures are thrown as SystemError, built from the thread's last error
 * or from a code chosen here. Both entry points share TemporaryFile, whose destructor deletes the
 * file unless Commit moved it over the target.
 */
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cwchar>
#include <memory>

#include "driver/catalog/catalog_errors.h"
#include "driver/gateway/file_download.h"
#include "driver/http/http_transport.h"
#include "driver/support/wide_text.h"

namespace halcyra {
namespace {


constexpr DWORD kChunkSize = 1024;

struct InternetHandleCloser {
  void operator()(void* handle) const { InternetCloseHandle(static_cast<HINTERNET>(handle)); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

// The platform's text for a code: the internet API's own table first, then the system's;
// trailing blanks, line breaks and the full stop dropped.
std::string MessageText(DWORD code) {
  wchar_t* text = nullptr;
  // With both sources given, the system searches the module's message table first and then its
  // own. Inserts are ignored because no arguments are supplied for placeholders in the text.
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM;
  DWORD length = FormatMessageW(flags, GetModuleHandleW(L"wininet.dll"), code, 0,
                                reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, and the caller has to
  // release it with LocalFree. The copy above is taken first.
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() <= L' ' || message.back() == L'.')) message.pop_back();
  return Utf8FromWide(message);
}

SystemError TextError(DWORD code) {
  if (code == 0) return SystemError("A call to an OS function failed");
  return SystemError("System Error.  Code: " + std::to_string(code) + ".\r\n" + MessageText(code));
}

// Call it directly after the failed function: another API call in between may overwrite the
// thread's last error. In a throw expression it runs before unwinding closes any handles.
SystemError LastError() { return TextError(GetLastError()); }

// A new file beside the target, never an existing one (a link planted at a guessed name makes
// the creation fail rather than be written through); removed unless committed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    static LONG counter = 0;
    std::wstring base = WideFromUtf8(target) + L".";
    // A name already taken leads to another attempt with a new counter value; a different error,
    // such as a missing folder, ends the loop at once. After 100 taken names the last error is
    // still the one for an existing file, and that is thrown.
    for (int attempt = 0; attempt < 100; ++attempt) {
      wchar_t suffix[32];
      // Eight hexadecimal digits mix process id and tick count, and four come from the counter,
      // which separates files created within the same tick. The 12 characters and the terminator
      // fit the 32-character buffer.
      std::swprintf(suffix, 32, L"%08lx%04lx", GetCurrentProcessId() ^ GetTickCount(),
                    static_cast<unsigned long>(InterlockedIncrement(&counter) & 0xFFFF));
      path_ = base + suffix;
      // CREATE_NEW fails if the name exists, and the share mode of 0 keeps others from opening the
      // file while it is being written.
      handle_ = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle_ != INVALID_HANDLE_VALUE) return;
      if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw LastError();
  }
  ~TemporaryFile() {
    // The handle must be closed before the deletion, because the file was opened without delete
    // sharing.
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (!committed_) DeleteFileW(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void Write(const void* data, DWORD size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      DWORD written = 0;
      // WriteFile may report fewer bytes than requested, so the remainder is offered again.
      if (!WriteFile(handle_, bytes, size, &written, nullptr)) throw LastError();
      bytes += written;
      size -= written;
    }
  }

  // Closes the file and moves it over the target: a link at the target is replaced, not followed.
  void Commit(const std::string& target) {
    HANDLE handle = handle_;
    // Marked as closed first, so the destructor does not close it again. The close itself must
    // precede the move, which the open, unshared handle would block.
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) throw LastError();
    std::wstring target_path = WideFromUtf8(target);
    // Without the flag that allows copying, this is a plain rename within the folder.
    // Write-through makes the call wait until the move has reached the disk.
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

void SetTimeouts(HINTERNET handle, const TransportSettings& settings) {
  // Fits a count of milliseconds into a positive DWORD: 0 and negative values become 1, larger
  // ones stop at 0x7FFFFFFF. A receive timeout of 30 seconds is passed on as 30000.
  auto clamp = [](long long ms) { return static_cast<DWORD>(std::clamp<long long>(ms, 1, 0x7FFFFFFF)); };
  DWORD connect = clamp(settings.connect_timeout.count());
  DWORD receive = clamp(std::chrono::duration_cast<std::chrono::milliseconds>(settings.receive_timeout).count());
  InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &receive, sizeof receive);
  InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
  InternetSetOptionW(handle, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &receive, sizeof receive);
}

bool IsWebAddress(std::wstring_view url) {
  auto starts = [&](std::wstring_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      if (std::towlower(url[i]) != prefix[i]) return false;
    }
    return true;
  };
  return starts(L"http://") || starts(L"https://");
}

// The address the answer finally came from, after the redirects the platform followed.
std::wstring FinalAddress(HINTERNET request) {
  DWORD size = 0;
  // Called without a buffer merely to learn the size in bytes. The second call fills the buffer,
  // and the text is then cut at its terminator. If that call fails, the result is empty, which the
  // caller's scheme check refuses.
  InternetQueryOptionW(request, INTERNET_OPTION_URL, nullptr, &size);
  std::wstring url(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(url.size() * sizeof(wchar_t));
  if (!InternetQueryOptionW(request, INTERNET_OPTION_URL, url.data(), &size)) return {};
  url.resize(std::wcslen(url.c_str()));
  return url;
}

}  // namespace

void DownloadFile(const std::string& url, const std::string& fileName, IDownloadProgress* progress) {
  std::wstring address = WideFromUtf8(url);
  // Only the web is fetched: the platform would open ftp: or file: addresses as well.
  if (!IsWebAddress(address)) throw TextError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  TransportSettings settings = TransportSettings::FromEnvironment();
  std::wstring agent = WideFromUtf8(kDownloadAgent);
  // Declared before the request so that on an exception the request handle, which depends on the
  // session, is closed first.
  InternetHandle session(InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) throw LastError();
  SetTimeouts(session.get(), settings);
  // No cache and no cookie jar in between, as on Linux.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES |
                INTERNET_FLAG_NO_UI;
  InternetHandle request(InternetOpenUrlW(session.get(), address.c_str(), nullptr, 0, flags, 0));
  if (!request) throw LastError();
  // Redirects stay on the web too.
  if (!IsWebAddress(FinalAddress(request.get()))) throw TextError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);

  DWORD status = 0;
  DWORD size = sizeof status;
  if (!HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) {
    throw LastError();
  }
  if (status < 200 || status > 299) {
    throw SystemError("Ошибка загрузки " + url + ": сервер ответил кодом " + std::to_string(status));
  }
  wchar_t length_text[32] = {};
  size = sizeof length_text;
  if (!HttpQueryInfoW(request.get(), HTTP_QUERY_CONTENT_LENGTH, length_text, &size, nullptr)) {
    throw LastError();
  }
  wchar_t* end = nullptr;
  long long length = std::wcstoll(length_text, &end, 10);
  // The whole header text must be one non-negative decimal number: empty text and "12a" are both
  // refused. A number too large for long long is returned by wcstoll as the maximum and fails the
  // size check below.
  if (end == length_text || *end != L'\0' || length < 0) throw TextError(ERROR_HTTP_INVALID_HEADER);
  if (length > kMaxDownloadSize) throw TextError(ERROR_FILE_TOO_LARGE);

  TemporaryFile file(fileName);
  if (progress != nullptr) {
    progress->SetMax(length);
    progress->SetPosition(progress->Min());
  }
  char chunk[kChunkSize];
  long long received = 0;
  while (true) {
    DWORD read = 0;
    if (!InternetReadFile(request.get(), chunk, kChunkSize, &read)) throw LastError();
    if (read == 0) break;
    received += read;
    // Checked before the write, so bytes beyond the announced length do not reach the file. With a
    // length of 3000, full chunks give 1024, 2048 and then 3000 after a last read of 952.
    if (received > length) throw TextError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
    file.Write(chunk, read);
    if (progress != nullptr) {
      // The display advances by the bytes actually read, so its steps add up to the maximum set
      // above. An exception thrown from it unwinds through here and removes the temporary file.
      progress->StepBy(read);
      progress->ProcessMessages();
    }
  }
  // A connection closed before the announced length is a broken transfer, not a file.
  if (received != length) throw TextError(ERROR_INTERNET_CONNECTION_ABORTED);
  request.reset();
  session.reset();
  file.Commit(fileName);
}

bool ReplaceFileWithCopy(const std::string& source, const std::string& target) {
  try {
    std::wstring source_path = WideFromUtf8(source);
    HANDLE in = CreateFileW(source_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    // Closes the source on early returns and exceptions alike. The temporary file is declared
    // later, so it is cleaned up first.
    std::unique_ptr<void, decltype(&CloseHandle)> closer(in, &CloseHandle);
    TemporaryFile file(target);
    char buffer[8192];
    while (true) {
      DWORD got = 0;
      // A successful read of 0 bytes is the end of the source. A failed one returns before Commit,
      // leaving the target as it was.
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
