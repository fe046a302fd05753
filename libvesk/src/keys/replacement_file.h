#pragma once

#include "libvesk/src/keys/input_file.h"

#include <cstddef>
#include <string>
#if !defined(_WIN32)
#include <sys/types.h>
#endif

namespace vesk {

// What a file that did not exist before may be opened to.
enum class NewFileAccess {
  OwnerOnly,  // secret key files: 0600
  Usual,      // public key files: what the umask or the folder's default ACL allows
};

// New contents for the file at a path, written to a temporary file in the same folder and
// renamed over the path only when complete: a failure or a crash midway leaves the old file
// as it was. The temporary file is readable by its owner only while it is written; an existing
// file's mode and owner carry over (the owner where the caller may set it).
//
// The folder may be writable by every user, so the target is checked the way opening it for
// writing would check it, without following a link: a symbolic link, anything but a plain file,
// or a file the caller may not write is refused.
class ReplacementFile {
 public:
  // CRYPT_ERR_FILE_CREATE when the target is refused or the temporary file cannot be created.
  ReplacementFile(const char* path, NewFileAccess access);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // CRYPT_ERR_FILE_WRITE when the bytes cannot be written.
  void Write(const char* data, size_t length);
  // Everything the source still holds after its current position.
  void CopyRest(InputFile& source);
  // Puts the new contents in place; CRYPT_ERR_FILE_WRITE when that fails.
  void Commit();

  size_t written() const { return written_; }
  // The last byte written, 0 before any.
  char lastByte() const { return lastByte_; }
  // The path of the file being written, for tests.
  const std::string& temporaryPath() const { return temporaryPath_; }

 private:
  void CheckTarget();
#if !defined(_WIN32)
  void CarryOverOwnerAndMode();
#endif

  std::string path_;
  std::string temporaryPath_;
  size_t written_ = 0;
  char lastByte_ = 0;
  bool replacing_ = false;
#if defined(_WIN32)
  void* handle_ = nullptr;  // the temporary file while it is written
#else
  int descriptor_ = -1;
  mode_t oldMode_ = 0;
  uid_t oldOwner_ = 0;
  gid_t oldGroup_ = 0;
#endif
};

}  // namespace vesk
