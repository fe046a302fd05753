#include "libvesk/src/keys/input_file.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"

#include <cerrno>

namespace vesk {

InputFile InputFile::Open(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) throw VeskError(CRYPT_ERR_FILE_NOT_FOUND);
    return InputFile(file);
}

InputFile InputFile::OpenIfPresent(const char* path, int failureCode) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr && errno != ENOENT) throw VeskError(failureCode);
    return InputFile(file);
}

size_t InputFile::Read(char* buffer, size_t limit) {
    if (file_ == nullptr) return 0;
    size_t total = 0;
    while (total < limit) {
        const size_t read = std::fread(buffer + total, 1, limit - total, file_.get());
        if (read == 0) break;
        total += read;
    }
    if (std::ferror(file_.get()) != 0) throw VeskError(CRYPT_ERR_FILE_READ);
    return total;
}

size_t ReadKeyFile(const char* path, char* buffer, size_t limit) {
    if (path == nullptr) throw VeskError(CRYPT_ERR_ARGS);
    const size_t length = InputFile::Open(path).Read(buffer, limit);
    if (length == 0) throw VeskError(CRYPT_ERR_FILE_READ);
    return length;
}

}  // namespace vesk
