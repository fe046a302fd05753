#pragma once
// The settings windows live in a module of their own beside the driver, so that a till without
// a display installs and loads no window toolkit. It is loaded the first time a window is
// needed and then kept for the life of the process (its toolkit cannot be unloaded).
#include <string>

namespace halcyra {

inline constexpr const char* kSettingsModuleFileName = "st_halcyrav41_settings.so";
// The Debian package that brings it, named to a user who lacks it.
inline constexpr const char* kSettingsPackageName = "halcyra-settings";
// The entry point the module exports: installs its windows into the driver that `DriverMark`
// (the address of LoadSettingsUi) identifies, 0 on success.
inline constexpr const char* kSettingsModuleEntry = "HalcyraInstallSettingsUi";
using TSettingsModuleEntry = int (*)(const char* DriverVersion, const void* DriverMark);

// "Окно настроек не установлено...", naming the package.
std::string SettingsNotInstalledText();

// The settings module in `Folder` (the driver's own folder when empty).
std::string SettingsModulePath(const std::string& Folder = {});

// Whether the settings module is in `Folder` as a regular file.
bool SettingsModulePresent(const std::string& Folder = {});

// Loads the settings module from `Folder` once its file passes the trust rule, and runs its
// entry point. Raises DriverError: the not-installed text when the file is missing, the trust
// rule's text when it fails, the loader's when it cannot be loaded.
void LoadSettingsModule(const std::string& Folder = {});

}  // namespace halcyra
