/*
 * Renames, removes and lists entries by full path, which InFolder builds from the folder's path
 * and the name. A failing call becomes a Status through LastError, which has to run before another
 * system call replaces the thread's error code.
 */
#include <windows.h>

#include "platform/files/file_handles.h"
#include "platform/files/wide_text.h"

namespace halcyra::files {
namespace {

std::wstring InFolder(const Folder& folder, std::string_view name) {
  return WideFromUtf8(folder.path()) + L"\\" + WideFromUtf8(name);
}

Status LastError() { return Status::System(static_cast<int>(GetLastError())); }

// Ends the search on every way out of the listing, an exception while adding a name included;
// copying is barred because two copies would close one handle twice.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

Status RenameInFolder(const Folder& folder, std::string_view from, std::string_view to) {
  // The name itself is replaced, a link found there included, never what a link points to.
  if (!MoveFileExW(InFolder(folder, from).c_str(), InFolder(folder, to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastError();
  }
  return {};
}

Status RemoveFromFolder(const Folder& folder, std::string_view name) {
  return DeleteFileW(InFolder(folder, name).c_str()) ? Status{} : LastError();
}

Status RegularFileNames(const Folder& folder, std::vector<std::string>& names) {
  names.clear();
  WIN32_FIND_DATAW entry{};
  FindHandle find(FindFirstFileExW((WideFromUtf8(folder.path()) + L"\\*").c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0));
  if (find.get() == INVALID_HANDLE_VALUE) return LastError();
  // FindFirstFileExW has already filled entry, so it is used before the next one is fetched.
  do {
    // Both bits must be clear: "." and ".." drop out as directories, symbolic links as reparse
    // points.
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
      names.push_back(Utf8FromWide(entry.cFileName));
  } while (FindNextFileW(find.get(), &entry));
  return {};
}

}  // namespace halcyra::files
