/*
 * Turns folder ids into paths taken from environment variables, the password database or the fixed
 * machine folder. GetFolder asks FolderPath for the path, then creates it if forced and adds the
 * final slash. EquipmentSubfolder appends to the common data folder, creates the result and tries
 * to share it. Nothing is cached, so a changed environment can change the next answer.
 */
#include "driver/support/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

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

// The per-machine folder when this process can use it: it exists and is writable, or it can be
// created (created now only when forced).
bool MachineFolderUsable(const fs::path& folder, bool forceFolder) {
  std::error_code ec;
  if (fs::exists(folder, ec)) return WritableFolder(folder);
  // Without force nothing is created; a writable parent is taken as proof that the folder could
  // be.
  if (!forceFolder) return WritableFolder(folder.parent_path());
  // Only the last level is created here, so a missing parent makes the folder unusable and the
  // caller falls back to per-user data.
  return fs::create_directory(folder, ec) && !ec;
}

fs::path CommonAppDataPath(bool forceFolder) {
  // The override skips the usability test: if it cannot be created, a forced GetFolder throws
  // instead of falling back.
  if (const std::string root = EnvironmentValue(kDataRootVariable); !root.empty()) return fs::absolute(root);
  if (MachineFolderUsable(kMachineDataFolder, forceFolder)) return kMachineDataFolder;
  return UserDataFolder();
}

fs::path FolderPath(int csidl, bool forceFolder) {
  switch (csidl) {
    case kFolderCommonAppData:
      return CommonAppDataPath(forceFolder);
    case kFolderAppData:
    case kFolderLocalAppData:
      return UserDataFolder();
    case kFolderProfile:
      return HomeFolder();
    case kFolderTemp:
      return fs::temp_directory_path();
    default:
      throw std::runtime_error("shell folder id " + std::to_string(csidl) + " has no counterpart on this system");
  }
}

}  // namespace

std::string GetFolder(int csidl, bool forceFolder) {
  const fs::path path = FolderPath(csidl, forceFolder);
  if (forceFolder && csidl != kFolderTemp) fs::create_directories(path);
  return WithTrailingSlash(path.string());
}

std::string CommonAppDataFolder() { return GetFolder(kFolderCommonAppData, true); }

std::string EquipmentSubfolder(const std::string& subpath) {
  // Plain concatenation works because GetFolder has already ended the folder with '/'.
  const std::string folder = CommonAppDataFolder() + subpath;
  fs::create_directories(folder);
  try {
    OpenToAllUsers(folder);
  } catch (const std::system_error&) {
    // A folder we may use but not share (another user owns it) still serves this process.
  }
  return folder;
}

std::string BaseLogFolder() { return WithTrailingSlash(EquipmentSubfolder("OktalEquipment/LOGs")); }

}  // namespace halcyra
