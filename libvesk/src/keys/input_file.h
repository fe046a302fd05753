#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk {

// Most bytes read of each kind of key file; anything beyond is not looked at.
inline constexpr size_t kSecretKeyFileLimit = 4096;
inline constexpr size_t kPublicKeyFileLimit = 8192;
inline constexpr size_t kKeyCardFileLimit = 256;
inline constexpr size_t kKeyCardForKeysFileLimit = 1024;

// A file opened for reading; closed when it goes. Reads go straight into the caller's buffer,
// with no buffer of the C library's in between that would keep key bytes after the file goes.
class InputFile {
 public:
  // Raises CRYPT_ERR_FILE_NOT_FOUND when the file cannot be opened.
  static InputFile Open(const char* path);
  // A file about to be replaced: no file at the path gives a file without bytes; a symbolic
  // link (not followed) or any other failure to open raises `failureCode`.
  static InputFile OpenIfPresent(const char* path, int failureCode);

#if defined(_WIN32)
  using Descriptor = intptr_t;  // the file's handle, INVALID_HANDLE_VALUE when none
#else
  using Descriptor = int;
#endif
  static constexpr Descriptor kNoFile = Descriptor(-1);

  InputFile(InputFile&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = kNoFile; }
  InputFile& operator=(InputFile&&) = delete;
  ~InputFile();

  bool present() const { return descriptor_ != kNoFile; }
  // Up to `limit` bytes from the current position; CRYPT_ERR_FILE_READ on a read error.
  size_t Read(char* buffer, size_t limit);

 private:
  explicit InputFile(Descriptor descriptor) : descriptor_(descriptor) {}

  Descriptor descriptor_ = kNoFile;
};

// Up to `limit` bytes of a key or key card file: CRYPT_ERR_FILE_NOT_FOUND when it cannot be
// opened, CRYPT_ERR_FILE_READ when it yields no bytes.
size_t ReadKeyFile(const char* path, char* buffer, size_t limit);

}  // namespace vesk
