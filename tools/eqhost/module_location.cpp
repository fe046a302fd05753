#include "tools/eqhost/module_location.h"

#include <stdexcept>
#include <system_error>

#include "platform/automation/class_registry.h"
#include "platform/automation/guid.h"

namespace eqhost {

namespace fs = std::filesystem;

std::string ProgramFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot find eqhost's own folder: " + error.message());
  return self.parent_path().string();
}

fs::path BesideOrInstalled(const std::string& bin, const char* installedFolder, const char* name) {
  const fs::path beside = fs::path(bin) / name;
  std::error_code error;
  if (fs::exists(beside, error)) return beside;
  return (fs::path(bin) / installedFolder / name).lexically_normal();
}

std::string DriverModulePath(const std::string& driver) {
  std::optional<automation::Guid> clsid = automation::Guid::Parse(driver);
  if (!clsid) clsid = automation::ClassIdFromProgID(driver);
  if (clsid) {
    if (const auto entry = automation::FindClass(*clsid); entry && !entry->modulePath.empty()) return entry->modulePath;
  }
  return BesideOrInstalled(ProgramFolder(), HALCYRA_BIN_TO_MODULEDIR, "st_halcyrav41.so").string();
}

}  // namespace eqhost
