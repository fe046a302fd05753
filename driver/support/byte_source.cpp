#include "driver/support/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace halcyra {

std::optional<FileByteSource> FileByteSource::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // The opened descriptor is examined, not the path, so the type and size belong to the very file
  // that will be read.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return FileByteSource(fd, static_cast<uint64_t>(st.st_size));
}

FileByteSource::FileByteSource(FileByteSource&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }

FileByteSource::~FileByteSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileByteSource::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  if (!RangeInside(offset, out.size(), size_)) return false;
  size_t done = 0;
  // pread may deliver fewer bytes than asked, so the rest is requested until the span is full. On
  // failure the span may be partly overwritten.
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // error, or the file shrank under us
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace halcyra
