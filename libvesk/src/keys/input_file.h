#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace vesk {

// Most bytes read of each kind of key file; anything beyond is not looked at.
inline constexpr size_t kSecretKeyFileLimit = 4096;
inline constexpr size_t kPublicKeyFileLimit = 8192;
inline constexpr size_t kKeyCardFileLimit = 256;
inline constexpr size_t kKeyCardForKeysFileLimit = 1024;

// A file opened for reading ("rb"); closed when it goes.
class InputFile {
public:
    // Raises CRYPT_ERR_FILE_NOT_FOUND when the file cannot be opened.
    static InputFile Open(const char* path);
    // No file at the path gives a file without bytes; any other failure to open raises
    // `failureCode`.
    static InputFile OpenIfPresent(const char* path, int failureCode);

    bool present() const { return file_ != nullptr; }
    // Up to `limit` bytes from the current position; CRYPT_ERR_FILE_READ on a read error.
    size_t Read(char* buffer, size_t limit);

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    explicit InputFile(std::FILE* file) : file_(file) {}

    std::unique_ptr<std::FILE, Closer> file_;
};

// Up to `limit` bytes of a key or key card file: CRYPT_ERR_FILE_NOT_FOUND when it cannot be
// opened, CRYPT_ERR_FILE_READ when it yields no bytes.
size_t ReadKeyFile(const char* path, char* buffer, size_t limit);

}  // namespace vesk
