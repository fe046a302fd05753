#include "platform/files/file_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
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

// A plain name NUL-terminated on the stack: a log line opens its day's file every time.
class NameText {
 public:
  explicit NameText(std::string_view name) : fits_(name.size() <= NAME_MAX) {
    if (!fits_) return;
    std::memcpy(text_, name.data(), name.size());
    text_[name.size()] = '\0';
  }
  // False when no folder entry can bear the name.
  bool Fits() const { return fits_; }
  const char* c_str() const { return text_; }

 private:
  bool fits_;
  char text_[NAME_MAX + 1];
};

// What is asked of an open file.
struct OpenFacts {
  mode_t mode = 0;
  uid_t owner = 0;
  uint64_t size = 0;
};

// How an open file's facts are read here: statx without a path where the kernel takes one (6.11
// on), else with the empty path, else (a filter refusing statx) fstat. glibc's fstat goes through
// a lookup of the empty path that costs a third of a log line's append.
enum class FactsCall { NoPath, EmptyPath, Fstat };
std::atomic<FactsCall> facts_call{FactsCall::NoPath};

int StatxOf(int fd, const char* path, struct statx& info) {
  // The system call itself: the C library's wrapper declares the path never null.
  return static_cast<int>(
      ::syscall(SYS_statx, fd, path, AT_EMPTY_PATH, STATX_TYPE | STATX_MODE | STATX_UID | STATX_SIZE, &info));
}

Status FactsOf(int fd, OpenFacts& facts) {
  FactsCall call = facts_call.load(std::memory_order_relaxed);
  struct statx extended {};
  if (call == FactsCall::NoPath) {
    if (StatxOf(fd, nullptr, extended) == 0) {
      facts = {extended.stx_mode, extended.stx_uid, extended.stx_size};
      return {};
    }
    if (errno != EFAULT && errno != ENOSYS) return Status::System(errno);
    call = errno == EFAULT ? FactsCall::EmptyPath : FactsCall::Fstat;
    facts_call.store(call, std::memory_order_relaxed);
  }
  if (call == FactsCall::EmptyPath) {
    if (StatxOf(fd, "", extended) == 0) {
      facts = {extended.stx_mode, extended.stx_uid, extended.stx_size};
      return {};
    }
    if (errno != ENOSYS) return Status::System(errno);
    facts_call.store(FactsCall::Fstat, std::memory_order_relaxed);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Status::System(errno);
  facts = {info.st_mode, info.st_uid, static_cast<uint64_t>(info.st_size)};
  return {};
}

// The facts of an open file that must be a regular one.
Status RegularFacts(int fd, OpenFacts& facts) {
  if (Status status = FactsOf(fd, facts); !status) return status;
  if (!S_ISREG(facts.mode)) return {Problem::NotRegular, S_ISDIR(facts.mode) ? EISDIR : EINVAL};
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
  const NameText text(name);
  if (!text.Fits()) return Status::System(ENAMETOOLONG);
  const int fd = ::openat(Fd(folder.handle()), text.c_str(), O_RDONLY | kOpenFlags);
  if (fd < 0) return OpenFailure(errno);
  NativeHandle handle(fd);
  OpenFacts facts;
  if (Status status = RegularFacts(fd, facts); !status) return status;
  out.facts_.size = facts.size;
  out.handle_ = std::move(handle);
  return {};
}

Status File::OpenForAppend(const Folder& folder, std::string_view name, unsigned mode, File& out) {
  out = File();
  if (!PlainName(name)) return Status::System(EINVAL);
  const NameText text(name);
  if (!text.Fits()) return Status::System(ENAMETOOLONG);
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
  OpenFacts facts;
  if (Status status = RegularFacts(fd, facts); !status) return status;
  // The umask (or a wider mode an older version left) must not decide who may read the file.
  if ((facts.mode & 07777) != mode && facts.owner == ::geteuid()) (void)::fchmod(fd, mode);
  out.facts_ = {facts.size, created};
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
