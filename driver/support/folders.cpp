#include "driver/support/folders.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "driver/support/path_error_text.h"

namespace halcyra {
namespace fs = std::filesystem;
namespace {

// An unset variable and one set to nothing both give "", so callers need only one test.
std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// HOME wins over the password entry. The entry's strings live in `buffer`, so the path is copied
// out before the buffer goes.
fs::path HomeFolder() {
  if (const std::string home = EnvironmentValue("HOME"); !home.empty()) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  throw std::runtime_error("the home folder of the current user is unknown");
}

fs::path UserDataFolder() {
  // Relative values are invalid by the XDG rules and are ignored.
  if (const fs::path xdg = EnvironmentValue("XDG_DATA_HOME"); xdg.is_absolute()) return xdg;
  return HomeFolder() / ".local" / "share";
}

bool WritableFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::optional<gid_t> SharingGroup() {
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  if (::getgrnam_r(kSharingGroup, &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->gr_gid;
  return std::nullopt;
}

// As the package makes it: root and the sharing group, 2770. Without the group nobody else is
// let in: 0700, and the other accounts use their own folders.
bool CreateMachineFolder(const fs::path& folder) {
  const std::optional<gid_t> sharing = SharingGroup();
  const mode_t mode = sharing ? 02770 : 0700;
  if (::mkdir(folder.c_str(), mode) != 0) return false;
  if (sharing && ::chown(folder.c_str(), static_cast<uid_t>(-1), *sharing) != 0) return false;
  return ::chmod(folder.c_str(), mode) == 0;  // the umask narrowed it, chown dropped set-group-id
}

// The per-machine folder when this process can use it: it exists and is writable, or it can be
// created (created now only when forced).
bool MachineFolderUsable(const fs::path& folder, bool forceFolder) {
  std::error_code ec;
  if (fs::exists(folder, ec)) return WritableFolder(folder);
  if (!forceFolder) return WritableFolder(folder.parent_path());
  return CreateMachineFolder(folder);
}

// A filesystem_error whose text is the user's: the folder and the system's Russian text, without
// the library's English frame around them.
class FolderCreationError : public fs::filesystem_error {
 public:
  FolderCreationError(const fs::path& folder, std::error_code error)
      : fs::filesystem_error("", folder, error),
        text_(PathErrorText("Не удалось создать папку", folder.string(), error.value())) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// The per-user folder is the user's alone; parents made on the way are too.
void CreatePrivateFolders(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return;
  if (folder.has_parent_path() && folder.parent_path() != folder) CreatePrivateFolders(folder.parent_path());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    const int error = errno;
    throw FolderCreationError(folder, std::error_code(error, std::generic_category()));
  }
}

fs::path CommonAppDataPath(bool forceFolder) {
  // The override skips the usability test: if it cannot be created, a forced GetFolder throws
  // instead of falling back.
  if (const std::string root = EnvironmentValue(kDataRootVariable); !root.empty()) return fs::absolute(root);
  if (MachineFolderUsable(kMachineDataFolder, forceFolder)) return kMachineDataFolder;
  return UserDataFolder();
}

bool IsPerUserFolder(int csidl, const fs::path& path) {
  return csidl == kFolderAppData || csidl == kFolderLocalAppData ||
         (csidl == kFolderCommonAppData && path == UserDataFolder());
}

fs::path FolderPath(int csidl, bool forceFolder) {
  switch (csidl) {
    case kFolderCommonAppData: return CommonAppDataPath(forceFolder);
    case kFolderAppData:
    case kFolderLocalAppData: return UserDataFolder();
    case kFolderProfile: return HomeFolder();
    case kFolderTemp: return fs::temp_directory_path();
    default:
      throw std::runtime_error("shell folder id " + std::to_string(csidl) + " has no counterpart on this system");
  }
}

}  // namespace

std::string DataRootSetting() { return EnvironmentValue(kDataRootVariable); }

bool IsDataRootSetting(std::string_view root) {
  const char* value = std::getenv(kDataRootVariable);
  return root == (value ? std::string_view(value) : std::string_view());
}

std::string GetFolder(int csidl, bool forceFolder) {
  const fs::path path = FolderPath(csidl, forceFolder);
  if (forceFolder && IsPerUserFolder(csidl, path))
    CreatePrivateFolders(path);
  else if (forceFolder && csidl != kFolderTemp)
    fs::create_directories(path);
  return WithTrailingSlash(path.string());
}

std::string CommonAppDataFolder() { return GetFolder(kFolderCommonAppData, true); }

std::string EquipmentSubfolder(const std::string& subpath) {
  const std::string folder = CommonAppDataFolder() + subpath;
  fs::create_directories(folder);
  try {
    OpenToGroup(folder);
  } catch (const std::system_error&) {
    // A folder we may use but not share (another user owns it) still serves this process.
  }
  return folder;
}

std::string BaseLogFolder() { return WithTrailingSlash(EquipmentSubfolder("OktalEquipment/LOGs")); }

}  // namespace halcyra
