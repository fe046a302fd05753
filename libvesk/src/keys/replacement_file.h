#pragma once

#include "libvesk/src/keys/input_file.h"

#include <cstddef>
#include <string>

namespace vesk {

// New contents for the file at a path, written to a temporary file in the same folder and
// renamed over the path only when complete: a failure or a crash midway leaves the old file
// as it was. An existing file's permissions carry over.
class ReplacementFile {
public:
    // CRYPT_ERR_FILE_CREATE when the temporary file cannot be created.
    explicit ReplacementFile(const char* path);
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

private:
    std::string path_;
    std::string temporaryPath_;
    int descriptor_ = -1;
    size_t written_ = 0;
};

}  // namespace vesk
