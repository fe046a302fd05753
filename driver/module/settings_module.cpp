#include "driver/module/settings_module.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "driver/device/settings_ui_source.h"
#include "driver/host/driver_error.h"
#include "driver/signing/shared_module.h"
#include "driver/support/module_info.h"
#include "driver/support/path_text.h"
#include "driver/support/trusted_files.h"

namespace halcyra {
namespace {

std::string DriverFolder(const std::string& folder) {
  if (!folder.empty()) return folder;
  return Utf8FromPath(PathFromUtf8(ModulePath()).parent_path());
}

}  // namespace

std::string SettingsNotInstalledText() {
  return std::string("Окно настроек не установлено: установите пакет ") + kSettingsPackageName;
}

std::string SettingsModulePath(const std::string& Folder) {
  return Utf8FromPath(PathFromUtf8(DriverFolder(Folder)) / kSettingsModuleFileName);
}

bool SettingsModulePresent(const std::string& Folder) {
  std::error_code error;
  return std::filesystem::is_regular_file(PathFromUtf8(SettingsModulePath(Folder)), error);
}

void LoadSettingsModule(const std::string& Folder) {
  // Loaded once: a second load would only find the same module, and the windows it installed
  // stay installed.
  static std::mutex lock;
  static SharedModule* loaded = nullptr;
  const std::lock_guard guard(lock);
  if (loaded != nullptr) return;

  const std::string path = SettingsModulePath(Folder);
  std::error_code missing;
  if (!std::filesystem::exists(PathFromUtf8(path), missing)) throw DriverError(SettingsNotInstalledText());
  // Code the driver runs is held to the rule of the files that decide where money goes.
  try {
    RequireTrustedFile(path);
  } catch (const UntrustedFileError& error) {
    throw DriverError(error.what());
  }
  SharedModule module = SharedModule::Load(path);
  if (!module.IsLoaded()) throw DriverError("Не удалось загрузить модуль окна настроек " + path);
  const auto entry = reinterpret_cast<TSettingsModuleEntry>(module.Symbol(kSettingsModuleEntry));
  if (entry == nullptr || entry(HALCYRA_DRIVER_VERSION, reinterpret_cast<const void*>(&LoadSettingsUi)) != 0) {
    throw DriverError("Модуль окна настроек " + path + " другой версии, чем драйвер");
  }
  // Never unloaded: its toolkit keeps threads and handlers that outlive any unload.
  loaded = new SharedModule(std::move(module));
}

}  // namespace halcyra
