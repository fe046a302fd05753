#include "tools/eqhost/version_info.h"

#include <filesystem>
#include <stdexcept>

#include "driver/signing/crypt_library.h"
#include "driver/signing/crypt_users.h"
#include "driver/support/version_record.h"
#include "tools/eqhost/module_location.h"

namespace eqhost {
namespace {

namespace fs = std::filesystem;

std::string ModuleLine(const std::string& module) {
  const auto record = halcyra::ReadVersionRecord(module);
  const std::string version = record ? halcyra::FileVersionString(*record) : std::string();
  return "драйвер: " + module + (version.empty() ? " (без записи о версии)" : " (версия " + version + ")");
}

// The kernel the library picks at initialisation (VESK_KERNEL may choose one).
std::string KernelName(const halcyra::CryptLibraryHandle& library) {
  using CtrlArgs = int (*)(int, int, intptr_t, intptr_t, intptr_t);
  const auto control = reinterpret_cast<CtrlArgs>(library.Symbol("Crypt_Ctrl_Args"));
  if (control == nullptr) return "неизвестно (в библиотеке нет Crypt_Ctrl_Args)";
  std::string text;
  if (!halcyra::JoinCryptUsers(text)) return "неизвестно (" + text + ")";
  char name[64] = {};
  const int length =
      control(CRYPT_ENGINE_SOFTWARE, CRYPT_CTRL_KERNEL_NAME, reinterpret_cast<intptr_t>(name), sizeof name, 0);
  halcyra::LeaveCryptUsers();
  if (length < 0) return "неизвестно (код " + std::to_string(length) + ")";
  return std::string(name, static_cast<size_t>(length));
}

std::string LibraryLine(const std::string& folder) {
  const std::string path = halcyra::CryptLibraryPath(folder);
  halcyra::CryptLibraryHandle library;
  try {
    halcyra::LoadCryptLibrary(library, folder);
  } catch (const halcyra::CryptLibraryError& error) {
    return "libvesk: " + path + " (" + error.what() + ")";
  }
  return "libvesk: " + path + "\nядро арифметики: " + KernelName(library);
}

}  // namespace

std::string VersionText(const std::string& driver) {
  const std::string module = DriverModulePath(driver);
  // The same first lines as the other tools' --version.
  return "eqhost " EQHOST_VERSION "\nсборка: " HALCYRA_BUILD_TEXT "\n" + ModuleLine(module) + "\n" +
         LibraryLine(fs::path(module).parent_path().string()) + "\n";
}

}  // namespace eqhost
