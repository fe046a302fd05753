/*
 * Writes the bytes to a new file beside the target and moves it over the target once complete.
 * ReplaceFileContents converts the path, creates, writes, closes and moves, and returns the failed
 * step with its system code. After creation, each failure goes through `fail`, which removes the
 * temporary file.
 */
#include "driver/support/replace_file.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "driver/support/system_random.h"
#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

constexpr int kNameAttempts = 16;
// WriteFile takes a 32-bit count, so larger contents go in pieces: 3 GiB takes at least three
// calls.
constexpr DWORD kLargestWrite = 1u << 30;

std::wstring TemporaryName(const std::wstring& path) {
  uint64_t tag = 0;
  if (!SystemRandomBytes({reinterpret_cast<uint8_t*>(&tag), sizeof tag}))
    tag ^= (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount64();
  wchar_t suffix[24];
  std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L".%016llx", static_cast<unsigned long long>(tag));
  return path + suffix;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD piece = bytes.size() > kLargestWrite ? kLargestWrite : static_cast<DWORD>(bytes.size());
    // Success with nothing written counts as failure, or the loop might never end.
    if (!WriteFile(file, bytes.data(), piece, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

ReplaceFileResult ReplaceFileContents(const std::string& path, std::string_view bytes, bool durable) {
  using Step = ReplaceFileResult::Step;
  std::wstring target;
  try {
    target = WideFromUtf8(path);
  } catch (const std::exception&) {
    // A path that cannot be converted is reported as a failed create, not thrown.
    return {Step::Create, ERROR_INVALID_NAME};
  }
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  // CREATE_NEW never opens an existing name, a planted link or junction included.
  for (int attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = TemporaryName(target);
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // Only a name collision is worth a new name; other errors return at once. Attempts count
      // from 0, so the seventeenth collision is final.
      if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == kNameAttempts)
        return {Step::Create, static_cast<int>(error)};
    }
  }
  auto fail = [&](Step step) {
    // Read before the cleanup calls can change it. The handle is closed before deletion because
    // the file was opened without sharing.
    const DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    DeleteFileW(temporary.c_str());
    return ReplaceFileResult{step, static_cast<int>(error)};
  };
  if (!WriteAll(file, bytes) || (durable && !FlushFileBuffers(file))) return fail(Step::Write);
  const bool closed = CloseHandle(file) != 0;
  // Tells `fail` that the handle is gone, so it is not closed twice.
  file = INVALID_HANDLE_VALUE;
  if (!closed) return fail(Step::Write);
  // The name itself is replaced, a link found there included, never what a link points to.
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
  if (!MoveFileExW(temporary.c_str(), target.c_str(), flags)) return fail(Step::Rename);
  return {};
}

}  // namespace halcyra
