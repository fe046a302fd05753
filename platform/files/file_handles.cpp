#include "platform/files/file_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace halcyra::files {
namespace {

int Fd(intptr_t handle) { return static_cast<int>(handle); }

// A trailing '/' would make the kernel follow a link in the last component after all.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path.empty() ? std::string(".") : path;
}

// A name, not a path: relative opens must stay inside their folder.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// O_NONBLOCK: a FIFO planted at the name does not hold the open until a writer comes.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

Status RegularFacts(int fd, FileFacts& facts) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Status::System(errno);
  if (!S_ISREG(info.st_mode)) return {Problem::NotRegular, S_ISDIR(info.st_mode) ? EISDIR : EINVAL};
  facts.size = static_cast<uint64_t>(info.st_size);
  return {};
}

// A name that is a link gives ELOOP with O_NOFOLLOW: it is no regular file.
Status OpenFailure(int error) {
  if (error == ELOOP || error == ENXIO || error == EISDIR) return {Problem::NotRegular, error};
  return Status::System(error);
}

}  // namespace

std::string SystemErrorText(int code) { return std::strerror(code); }

void NativeHandle::reset() {
  if (valid()) ::close(Fd(release()));
}

Status Folder::Open(const std::string& path, Folder& out) {
  out = Folder();
  std::string clean = WithoutTrailingSlashes(path);
  const int fd = ::open(clean.c_str(), O_RDONLY | O_DIRECTORY | kOpenFlags);
  if (fd < 0) return errno == ELOOP || errno == ENOTDIR ? Status{Problem::NotRegular, errno} : Status::System(errno);
  out.handle_ = NativeHandle(fd);
  out.path_ = std::move(clean);
  return {};
}

Status File::OpenForReading(const Folder& folder, std::string_view name, File& out) {
  out = File();
  if (!PlainName(name)) return Status::System(EINVAL);
  const int fd = ::openat(Fd(folder.handle()), std::string(name).c_str(), O_RDONLY | kOpenFlags);
  if (fd < 0) return OpenFailure(errno);
  NativeHandle handle(fd);
  if (Status status = RegularFacts(fd, out.facts_); !status) return status;
  out.handle_ = std::move(handle);
  return {};
}

Status File::OpenForAppend(const Folder& folder, std::string_view name, unsigned mode, File& out) {
  out = File();
  if (!PlainName(name)) return Status::System(EINVAL);
  const std::string text(name);
  const int dir = Fd(folder.handle());
  // The file is there on every append but the first of a day: opened as it is first, made
  // exclusively only when missing, so that the caller learns a new file began (and one made by
  // another process meanwhile is opened as it is).
  constexpr int kAppend = O_WRONLY | O_APPEND | kOpenFlags;
  int fd = ::openat(dir, text.c_str(), kAppend);
  bool created = false;
  if (fd < 0 && errno == ENOENT) {
    fd = ::openat(dir, text.c_str(), kAppend | O_CREAT | O_EXCL, mode);
    created = fd >= 0;
    if (!created && errno == EEXIST) fd = ::openat(dir, text.c_str(), kAppend);
  }
  if (fd < 0) return OpenFailure(errno);
  NativeHandle handle(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Status::System(errno);
  if (!S_ISREG(info.st_mode)) return {Problem::NotRegular, S_ISDIR(info.st_mode) ? EISDIR : EINVAL};
  // The umask (or a wider mode an older version left) must not decide who may read the file.
  if ((info.st_mode & 07777) != mode && info.st_uid == ::geteuid()) (void)::fchmod(fd, mode);
  out.facts_ = {static_cast<uint64_t>(info.st_size), created};
  out.handle_ = std::move(handle);
  return {};
}

Status File::CreateNew(const Folder& folder, std::string_view name, unsigned mode, File& out) {
  out = File();
  if (!PlainName(name)) return Status::System(EINVAL);
  // O_EXCL never opens an existing name, a planted link included.
  const int fd = ::openat(Fd(folder.handle()), std::string(name).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return errno == EEXIST ? Status{Problem::NameTaken, EEXIST} : Status::System(errno);
  NativeHandle handle(fd);
  // Exactly `mode`: neither the umask nor a default access list decides who may read it.
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    handle.reset();
    ::unlinkat(Fd(folder.handle()), std::string(name).c_str(), 0);
    return Status::System(error);
  }
  out.facts_ = {0, true};
  out.handle_ = std::move(handle);
  return {};
}

Status File::Sync() const { return ::fsync(Fd(handle())) == 0 ? Status{} : Status::System(errno); }

Status File::Close() {
  if (!handle_.valid()) return {};
  return ::close(Fd(handle_.release())) == 0 ? Status{} : Status::System(errno);
}

int64_t File::Read(std::span<char> out, int& error) const {
  for (;;) {
    const ssize_t got = ::read(Fd(handle()), out.data(), out.size());
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    error = errno;
    return -1;
  }
}

Status File::WriteAll(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t written = ::write(Fd(handle()), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Status::System(written < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

FolderAndName SplitPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  if (slash == 0) return {"/", path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace halcyra::files
