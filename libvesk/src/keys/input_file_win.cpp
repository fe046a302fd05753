/*
 * Opens and reads files through Win32 handles, kept in the object as integers and cast back for
 * each call. OpenIfPresent tests the attributes of the opened handle and not of the path, so the
 * file tested is the file read.
 */
#include "libvesk/src/keys/input_file.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"

#include <windows.h>

namespace vesk {

namespace {

// Others may go on writing, renaming or deleting the file while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile takes a 32-bit count, while a limit may be wider; larger reads are split into pieces of
// 1 GiB.
constexpr DWORD kLargestRead = 1u << 30;

HANDLE HandleOf(InputFile::Descriptor descriptor) { return reinterpret_cast<HANDLE>(descriptor); }
InputFile::Descriptor DescriptorOf(HANDLE handle) { return reinterpret_cast<InputFile::Descriptor>(handle); }

// A missing folder on the way counts as an absent file too.
bool Absent(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

// A folder opens too, as it does elsewhere, and then fails to read.
InputFile InputFile::Open(const char* path) {
  // CreateFileA opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
  HANDLE file = CreateFileA(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw VeskError(CRYPT_ERR_FILE_NOT_FOUND);
  return InputFile(DescriptorOf(file));
}

// The link itself is opened, not what it points to, and then refused.
InputFile InputFile::OpenIfPresent(const char* path, int failureCode) {
  HANDLE file = CreateFileA(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (!Absent(GetLastError())) throw VeskError(failureCode);
    return InputFile(kNoFile);
  }
  // The object takes the handle before the tests, so that the throw below closes it.
  InputFile opened(DescriptorOf(file));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    throw VeskError(failureCode);
  }
  return opened;
}

InputFile::~InputFile() {
  if (descriptor_ != kNoFile) CloseHandle(HandleOf(descriptor_));
}

size_t InputFile::Read(char* buffer, size_t limit) {
  if (descriptor_ == kNoFile) return 0;
  size_t total = 0;
  while (total < limit) {
    const size_t left = limit - total;
    DWORD got = 0;
    if (!ReadFile(HandleOf(descriptor_), buffer + total, left > kLargestRead ? kLargestRead : DWORD(left), &got,
                  nullptr)) {
      throw VeskError(CRYPT_ERR_FILE_READ);
    }
    // A successful read of no bytes is the end of the file.
    if (got == 0) break;
    total += got;
  }
  return total;
}

}  // namespace vesk
