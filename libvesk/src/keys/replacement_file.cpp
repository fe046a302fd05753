#include "libvesk/src/keys/replacement_file.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/core/vesk_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr int kNameAttempts = 100;
constexpr size_t kCopyChunk = 4096;
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr mode_t kUsual = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

std::string TemporaryName(const std::string& path, int attempt) {
  return path + "." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
}

[[noreturn]] void Refuse() { throw VeskError(CRYPT_ERR_FILE_CREATE); }

}  // namespace

ReplacementFile::ReplacementFile(const char* path, NewFileAccess access) : path_(path) {
  CheckTarget();
  // Only a new public key file starts with nothing but public bytes; anything else may hold
  // a secret key or the old file's contents, so it is private until it is complete.
  const mode_t mode = !replacing_ && access == NewFileAccess::Usual ? kUsual : kOwnerOnly;
  for (int attempt = 0; attempt < kNameAttempts && descriptor_ < 0; ++attempt) {
    temporaryPath_ = TemporaryName(path_, attempt);
    descriptor_ = open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (descriptor_ < 0 && errno != EEXIST) break;
  }
  if (descriptor_ < 0) Refuse();
}

ReplacementFile::~ReplacementFile() {
  if (descriptor_ < 0) return;
  close(descriptor_);
  unlink(temporaryPath_.c_str());
}

// An existing target must be a plain file that the caller could open for writing, as "wb" would
// have opened it; a link is not followed but refused.
void ReplacementFile::CheckTarget() {
  struct stat target {};
  if (lstat(path_.c_str(), &target) != 0) {
    if (errno != ENOENT) Refuse();
    return;
  }
  if (!S_ISREG(target.st_mode)) Refuse();
  const int probe = open(path_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0) Refuse();
  struct stat opened {};
  const bool known = fstat(probe, &opened) == 0 && S_ISREG(opened.st_mode);
  close(probe);
  if (!known) Refuse();
  replacing_ = true;
  oldMode_ = opened.st_mode & 07777;
  oldOwner_ = opened.st_uid;
  oldGroup_ = opened.st_gid;
}

// The owner is kept where the caller may set it; a group that cannot be kept gets no access,
// so that the file does not open to the caller's own group instead.
void ReplacementFile::CarryOverOwnerAndMode() {
  if (!replacing_) return;
  mode_t mode = oldMode_;
  if (fchown(descriptor_, oldOwner_, oldGroup_) != 0 && fchown(descriptor_, static_cast<uid_t>(-1), oldGroup_) != 0) {
    mode &= ~static_cast<mode_t>(S_IRWXG);
  }
  if (fchmod(descriptor_, mode) != 0) throw VeskError(CRYPT_ERR_FILE_WRITE);
}

void ReplacementFile::Write(const char* data, size_t length) {
  if (length > 0) lastByte_ = data[length - 1];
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
  // The old file may hold a secret key too.
  WipedBuffer chunk(kCopyChunk);
  for (size_t read; (read = source.Read(chunk.chars(), chunk.size())) > 0;) {
    Write(chunk.chars(), read);
  }
}

void ReplacementFile::Commit() {
  CarryOverOwnerAndMode();
  const bool stored = fsync(descriptor_) == 0;
  const bool closed = close(descriptor_) == 0;
  descriptor_ = -1;
  if (!stored || !closed || rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
    unlink(temporaryPath_.c_str());
    throw VeskError(CRYPT_ERR_FILE_WRITE);
  }
}

}  // namespace vesk
