#include "driver/host/module_files.h"

#include "driver/support/folders.h"
#include "driver/support/module_info.h"
#include "driver/support/version_record.h"

namespace halcyra {

std::array<uint16_t, 4> ReadFileVersion(const std::string& fileName) {
  const auto record = ReadVersionRecord(fileName.empty() ? ModulePath() : fileName);
  if (!record) return {0, 0, 0, 0};
  return record->fileVersion;
}

std::string FileVersionText(const std::string& fileName) {
  const auto v = ReadFileVersion(fileName);
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

// The bool argument picks the other overload rather than this parameterless function itself.
std::string ModuleFileName() { return halcyra::ModuleFileName(false); }

std::string CommonDataFolder() { return CommonAppDataFolder(); }

}  // namespace halcyra
