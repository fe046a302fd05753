#pragma once
// Special folders of the equipment family. Every returned folder ends with the platform's
// delimiter: '/', on Windows '\'. On Windows the ids are the shell's own (SHGetFolderPathW), 80 is
// the temporary folder, and HALCYRA_DATA_ROOT stands in for 35 there too.
//
// Shell folder ids understood by GetFolder:
//   35  common application data: $HALCYRA_DATA_ROOT when set; else the per-machine folder
//       /var/lib/halcyra when it exists and is writable, or can be created (root:halcyra 2770
//       when the group exists, else 0700); else the per-user data folder below
//   26, 28  per-user application data: $XDG_DATA_HOME when absolute, else ~/.local/share; made
//       0700 when missing
//   40  the user's home folder
//   80  the temporary folder ($TMPDIR, else /tmp)
// Any other id throws std::runtime_error.
#include <string>
#include <string_view>

#include "driver/support/folder_access.h"

namespace halcyra {

inline constexpr int kFolderAppData = 26;
inline constexpr int kFolderLocalAppData = 28;
inline constexpr int kFolderCommonAppData = 35;
inline constexpr int kFolderProfile = 40;
inline constexpr int kFolderTemp = 80;

inline constexpr const char* kDataRootVariable = "HALCYRA_DATA_ROOT";
inline constexpr const char* kMachineDataFolder = "/var/lib/halcyra";
// The system group of the accounts that share the per-machine folder (the package makes it).
inline constexpr const char* kSharingGroup = "halcyra";

// The folder with that shell id; created with its parents when `forceFolder` (the temporary
// folder is never created). Creation failures throw std::filesystem::filesystem_error.
std::string GetFolder(int csidl, bool forceFolder);

// $HALCYRA_DATA_ROOT as the folders read it, empty when unset (on Windows through the process's
// own environment block, which a host may change without the C library seeing it).
std::string DataRootSetting();
// Whether DataRootSetting() is `root`, without a copy of it where the platform allows: asked
// before every debug-log line.
bool IsDataRootSetting(std::string_view root);

// GetFolder(35, true).
std::string CommonAppDataFolder();

// The common application data folder followed by `subpath` (no trailing '/' added), created
// with all missing parents and then opened to its group only (OpenToGroup); a failure to open
// it is ignored.
std::string EquipmentSubfolder(const std::string& subpath);

// EquipmentSubfolder("OktalEquipment/LOGs") with a trailing '/'.
std::string BaseLogFolder();

}  // namespace halcyra
