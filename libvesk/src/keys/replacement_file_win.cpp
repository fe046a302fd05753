#include "libvesk/src/keys/replacement_file.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/core/wiped_buffer.h"

#include <windows.h>
#include <sddl.h>

#include <memory>
#include <vector>

namespace vesk {

namespace {

constexpr int kNameAttempts = 100;
constexpr size_t kCopyChunk = 4096;
constexpr DWORD kLargestWrite = 1u << 30;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string TemporaryName(const std::string& path, int attempt) {
  return path + "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(attempt) + ".tmp";
}

[[noreturn]] void Refuse() { throw VeskError(CRYPT_ERR_FILE_CREATE); }

HANDLE Handle(void* handle) { return static_cast<HANDLE>(handle); }

struct LocalFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};

// A security descriptor whose only entry gives the calling user full access, inherited from
// nothing: the counterpart of mode 0600.
std::unique_ptr<void, LocalFreer> OwnerOnlyDescriptor() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  const bool known = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  if (!known) return nullptr;
  char* sid = nullptr;
  if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) return nullptr;
  const std::string text = std::string("D:P(A;;FA;;;") + sid + ")";
  LocalFree(sid);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(text.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return nullptr;
  }
  return std::unique_ptr<void, LocalFreer>(descriptor);
}

}  // namespace

ReplacementFile::ReplacementFile(const char* path, NewFileAccess access) : path_(path) {
  CheckTarget();
  // Only a new public key file starts with nothing but public bytes; anything else may hold
  // a secret key or the old file's contents, so it is private until it is complete. An old
  // file keeps its own access list when it is replaced.
  std::unique_ptr<void, LocalFreer> descriptor;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  if (replacing_ || access == NewFileAccess::OwnerOnly) {
    descriptor = OwnerOnlyDescriptor();
    if (!descriptor) Refuse();
    attributes.lpSecurityDescriptor = descriptor.get();
  }
  for (int attempt = 0; attempt < kNameAttempts && handle_ == nullptr; ++attempt) {
    temporaryPath_ = TemporaryName(path_, attempt);
    // Shared with no one while it is written.
    HANDLE file =
        CreateFileA(temporaryPath_.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = file;
    } else if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  if (handle_ == nullptr) Refuse();
}

ReplacementFile::~ReplacementFile() {
  if (handle_ == nullptr) return;
  CloseHandle(Handle(handle_));
  DeleteFileA(temporaryPath_.c_str());
}

// An existing target must be a plain file that the caller could open for writing; a link is
// not followed but refused.
void ReplacementFile::CheckTarget() {
  HANDLE probe = CreateFileA(path_.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) Refuse();
    return;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  // Read-only is asked for by name: an administrator's handle may write such a file anyway.
  constexpr DWORD kNotPlain = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY;
  const bool plain = GetFileInformationByHandle(probe, &info) && (info.dwFileAttributes & kNotPlain) == 0;
  CloseHandle(probe);
  if (!plain) Refuse();
  replacing_ = true;
}

void ReplacementFile::Write(const char* data, size_t length) {
  if (length > 0) lastByte_ = data[length - 1];
  while (length > 0) {
    DWORD done = 0;
    const DWORD piece = length > kLargestWrite ? kLargestWrite : DWORD(length);
    if (!WriteFile(Handle(handle_), data, piece, &done, nullptr) || done == 0) {
      throw VeskError(CRYPT_ERR_FILE_WRITE);
    }
    data += done;
    length -= done;
    written_ += done;
  }
}

void ReplacementFile::CopyRest(InputFile& source) {
  // The old file may hold a secret key too.
  WipedBuffer chunk(kCopyChunk);
  for (size_t read; (read = source.Read(chunk.chars(), chunk.size())) > 0;) {
    Write(chunk.chars(), read);
  }
}

// The old file is replaced in one step with its access list kept; a new one is moved in place,
// over a file that appeared meanwhile too, as a rename does elsewhere.
void ReplacementFile::Commit() {
  const bool stored = FlushFileBuffers(Handle(handle_)) != 0;
  const bool closed = CloseHandle(Handle(handle_)) != 0;
  handle_ = nullptr;
  bool moved = false;
  if (stored && closed) {
    moved = replacing_ ? ReplaceFileA(path_.c_str(), temporaryPath_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                      nullptr, nullptr) != 0
                       : MoveFileExA(temporaryPath_.c_str(), path_.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!moved) {
    DeleteFileA(temporaryPath_.c_str());
    throw VeskError(CRYPT_ERR_FILE_WRITE);
  }
}

}  // namespace vesk
