#include "libvesk/src/keys/replacement_file.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr int kNameAttempts = 100;
constexpr size_t kCopyChunk = 4096;

std::string TemporaryName(const std::string& path, int attempt) {
    return path + "." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
}

// The new file gets the old one's permissions; a first file gets the usual ones (umask).
void KeepPermissions(const std::string& path, int descriptor) {
    struct stat old {};
    if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        fchmod(descriptor, old.st_mode & 07777);
    }
}

}  // namespace

ReplacementFile::ReplacementFile(const char* path) : path_(path) {
    for (int attempt = 0; attempt < kNameAttempts && descriptor_ < 0; ++attempt) {
        temporaryPath_ = TemporaryName(path_, attempt);
        descriptor_ = open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor_ < 0 && errno != EEXIST) break;
    }
    if (descriptor_ < 0) throw VeskError(CRYPT_ERR_FILE_CREATE);
    KeepPermissions(path_, descriptor_);
}

ReplacementFile::~ReplacementFile() {
    if (descriptor_ < 0) return;
    close(descriptor_);
    unlink(temporaryPath_.c_str());
}

void ReplacementFile::Write(const char* data, size_t length) {
    while (length > 0) {
        const ssize_t done = write(descriptor_, data, length);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) throw VeskError(CRYPT_ERR_FILE_WRITE);
        data += done;
        length -= static_cast<size_t>(done);
        written_ += static_cast<size_t>(done);
    }
}

void ReplacementFile::CopyRest(InputFile& source) {
    char chunk[kCopyChunk];
    for (size_t read; (read = source.Read(chunk, sizeof chunk)) > 0;) Write(chunk, read);
}

void ReplacementFile::Commit() {
    const bool stored = fsync(descriptor_) == 0;
    const bool closed = close(descriptor_) == 0;
    descriptor_ = -1;
    if (!stored || !closed || rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        unlink(temporaryPath_.c_str());
        throw VeskError(CRYPT_ERR_FILE_WRITE);
    }
}

}  // namespace vesk
