// The catalog download's files on Linux: the replacement file and the copy of the test catalog.
#include "driver/gateway/file_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <memory>

#include "driver/catalog/catalog_errors.h"

namespace halcyra {
namespace {

// A temporary file beside the target; removed unless committed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) : path_(target + ".XXXXXX") {
    // mkstemp overwrites the six X characters in place, so path_ holds the real name from here on.
    // If it fails, the constructor throws and the destructor does not run, so nothing is unlinked.
    fd_ = ::mkstemp(path_.data());
    if (fd_ < 0) throw MakeSystemError(errno);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool Write(const char* data, size_t size) {
    // write may accept fewer bytes than asked, so the loop advances by what was taken: 1024 bytes
    // with 600 written leaves 424 for the next round. An interrupted call is repeated; after other
    // failures errno is left for the caller to read.
    while (size > 0) {
      ssize_t written = ::write(fd_, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data += written;
      size -= static_cast<size_t>(written);
    }
    return true;
  }

  // Closes the file, opens it to the folder's group (nobody else), and moves it over the target.
  void Commit(const std::string& target) {
    int fd = fd_;
    fd_ = -1;
    if (::fchmod(fd, 0660) != 0 || ::close(fd) != 0) throw MakeSystemError(errno);
    if (::rename(path_.c_str(), target.c_str()) != 0) throw MakeSystemError(errno);
    committed_ = true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace

class ReplacementFile::Platform : public TemporaryFile {
 public:
  using TemporaryFile::TemporaryFile;
};

ReplacementFile::ReplacementFile(const std::string& target)
    : file_(std::make_unique<Platform>(target)), target_(target) {}

ReplacementFile::~ReplacementFile() = default;

void ReplacementFile::Write(const void* data, size_t size) {
  if (!file_->Write(static_cast<const char*>(data), size)) throw MakeSystemError(errno);
}

void ReplacementFile::Commit() { file_->Commit(target_); }

bool ReplaceFileWithCopy(const std::string& source, const std::string& target) {
  try {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // Closes the source on every way out, including an exception from the temporary file.
    std::unique_ptr<int, void (*)(int*)> closer(&in, [](int* fd) { ::close(*fd); });
    TemporaryFile file(target);
    char buffer[8192];
    while (true) {
      ssize_t got = ::read(in, buffer, sizeof buffer);
      // An interrupted read is retried; 0 bytes marks the end of the source, and another failure
      // returns before Commit, so the target is untouched.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      if (got == 0) break;
      if (!file.Write(buffer, static_cast<size_t>(got))) return false;
    }
    file.Commit(target);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace halcyra
