/*
 * Renames, removes and lists entries relative to an open folder handle, so the calls stay with
 * that folder even if its path comes to name another. A failing system call comes back as a Status
 * carrying errno.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/files/file_handles.h"

namespace halcyra::files {
namespace {

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

}  // namespace

Status RenameInFolder(const Folder& folder, std::string_view from, std::string_view to) {
  const int dir = static_cast<int>(folder.handle());
  if (::renameat(dir, std::string(from).c_str(), dir, std::string(to).c_str()) != 0) return Status::System(errno);
  return {};
}

Status RemoveFromFolder(const Folder& folder, std::string_view name) {
  if (::unlinkat(static_cast<int>(folder.handle()), std::string(name).c_str(), 0) != 0) return Status::System(errno);
  return {};
}

Status RegularFileNames(const Folder& folder, std::vector<std::string>& names) {
  names.clear();
  // The listing reads from a copy of the handle: closedir closes what it was given.
  const int copy = ::openat(static_cast<int>(folder.handle()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Opening "." anew gives the listing its own read position, which a dup of the handle would
  // share.
  if (copy < 0) return Status::System(errno);
  std::unique_ptr<DIR, DirectoryCloser> directory(::fdopendir(copy));
  if (!directory) {
    // The error is saved first because close may overwrite errno.
    const int error = errno;
    ::close(copy);
    return Status::System(error);
  }
  while (const dirent* entry = ::readdir(directory.get())) {
    struct stat info {};
    // The entry itself is examined, so a link to a regular file is left out.
    if (::fstatat(::dirfd(directory.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
      names.emplace_back(entry->d_name);
  }
  return {};
}

}  // namespace halcyra::files
