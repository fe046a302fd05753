#pragma once
// Open folders and files of folders other users may write to. A folder is opened without
// following a link at its last component and names are then opened relative to it, so that
// nothing planted at a name (a link, a FIFO, a device) is followed, blocked on or read from.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halcyra::files {

// Why a step failed. System: the system's code is in Status::error (errno, on Windows
// GetLastError()).
enum class Problem {
  None,
  System,
  NotRegular,        // a link, folder, FIFO or device stands at the name
  TooLarge,          // longer than the reader's cap
  ForeignOwner,      // owned by an account the trust rule does not accept
  WritableByOthers,  // any local user may change it
  FolderForeignOwner,
  FolderWritableByOthers,
  NameTaken,  // a new file was asked for and something is at the name
};

struct Status {
  Problem problem = Problem::None;
  int error = 0;
  explicit operator bool() const { return problem == Problem::None; }
  static Status System(int code) { return {Problem::System, code}; }
};

// The system's text for Status::error.
std::string SystemErrorText(int code);

// A handle of the platform that closes itself.
class NativeHandle {
 public:
  NativeHandle() = default;
  explicit NativeHandle(intptr_t value) : value_(value) {}
  NativeHandle(NativeHandle&& other) noexcept : value_(other.release()) {}
  NativeHandle& operator=(NativeHandle&& other) noexcept {
    if (this != &other) {
      reset();
      value_ = other.release();
    }
    return *this;
  }
  NativeHandle(const NativeHandle&) = delete;
  NativeHandle& operator=(const NativeHandle&) = delete;
  ~NativeHandle() { reset(); }

  bool valid() const { return value_ != kInvalid; }
  intptr_t get() const { return value_; }
  intptr_t release() {
    const intptr_t value = value_;
    value_ = kInvalid;
    return value;
  }
  void reset();  // closes the handle
  static constexpr intptr_t kInvalid = -1;

 private:
  intptr_t value_ = kInvalid;
};

// A folder, opened as itself. On Windows it is held without delete sharing, so it can be
// neither renamed nor replaced by a link while open.
class Folder {
 public:
  static Status Open(const std::string& path, Folder& out);
  const std::string& path() const { return path_; }
  intptr_t handle() const { return handle_.get(); }
  bool IsOpen() const { return handle_.valid(); }

 private:
  std::string path_;  // without trailing delimiters
  NativeHandle handle_;
};

struct FileFacts {
  uint64_t size = 0;
  bool created = false;  // the open made the file
};

// A regular file opened relative to its folder.
class File {
 public:
  // For reading; anything but a regular file is refused.
  static Status OpenForReading(const Folder& folder, std::string_view name, File& out);
  // For appending, created with `mode` (permission bits; on Windows ignored) when missing; the
  // caller's own file gets exactly `mode`.
  static Status OpenForAppend(const Folder& folder, std::string_view name, unsigned mode, File& out);
  // A new file for writing with exactly `mode`; an existing name, a link included, fails.
  static Status CreateNew(const Folder& folder, std::string_view name, unsigned mode, File& out);

  const FileFacts& facts() const { return facts_; }
  intptr_t handle() const { return handle_.get(); }
  bool IsOpen() const { return handle_.valid(); }

  // Up to out.size() bytes; 0 at the end. Negative: failed, the code in `error`.
  int64_t Read(std::span<char> out, int& error) const;
  // All of `bytes` with as few writes as the system allows (one when it fits).
  Status WriteAll(std::string_view bytes) const;
  // Until the bytes are on the disk.
  Status Sync() const;
  // Closes now, for the error a late write reports there.
  Status Close();

 private:
  NativeHandle handle_;
  FileFacts facts_;
};

// Splits "folder/name" at its last delimiter; a bare name lies in the current folder ".".
struct FolderAndName {
  std::string folder;
  std::string name;
};
FolderAndName SplitPath(const std::string& path);

// Names in one folder, acted on as themselves: a link is renamed or removed, never followed.
Status RenameInFolder(const Folder& folder, std::string_view from, std::string_view to);
Status RemoveFromFolder(const Folder& folder, std::string_view name);
// The names of the regular files in the folder.
Status RegularFileNames(const Folder& folder, std::vector<std::string>& names);

}  // namespace halcyra::files
