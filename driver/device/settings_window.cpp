/*
 * Holds the process-wide settings window factory behind a mutex, for the UI to install and the
 * device base to fetch.
 */
#include "driver/device/settings_window.h"

#include <mutex>
#include <utility>

namespace halcyra {
namespace {

struct Installed {
  std::mutex mutex;
  TSettingsWindowFactory factory;
};

Installed& Current() {
  static Installed installed;
  return installed;
}

}  // namespace

TSettingsWindowFactory CurrentSettingsWindowFactory() {
  Installed& current = Current();
  const std::lock_guard lock(current.mutex);
  // Returns a copy, so the caller runs the factory outside the lock.
  return current.factory;
}

TSettingsWindowFactory InstallSettingsWindowFactory(TSettingsWindowFactory Factory) {
  Installed& current = Current();
  const std::lock_guard lock(current.mutex);
  // The old factory is handed back, so a caller can reinstall it later.
  return std::exchange(current.factory, std::move(Factory));
}

}  // namespace halcyra
