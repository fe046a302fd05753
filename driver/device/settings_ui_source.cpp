/*
 * Keeps one process-wide settings UI source behind a mutex and consults it only while no window
 * factory is installed. The source is copied under the lock and called after its release, so a
 * Load that installs another source does not deadlock.
 */
#include "driver/device/settings_ui_source.h"

#include <mutex>
#include <utility>

#include "driver/device/settings_window.h"

namespace halcyra {
namespace {

struct Installed {
  std::mutex mutex;
  TSettingsUiSource source;
};

Installed& Current() {
  static Installed installed;
  return installed;
}

TSettingsUiSource CurrentSource() {
  Installed& current = Current();
  const std::lock_guard lock(current.mutex);
  return current.source;
}

}  // namespace

void InstallSettingsUiSource(TSettingsUiSource Source) {
  Installed& current = Current();
  const std::lock_guard lock(current.mutex);
  current.source = std::move(Source);
}

bool SettingsUiPresent() {
  if (CurrentSettingsWindowFactory()) return true;
  const TSettingsUiSource source = CurrentSource();
  // An empty Present counts as absent; calling it would throw.
  return source.Present && source.Present();
}

void LoadSettingsUi() {
  if (CurrentSettingsWindowFactory()) return;
  const TSettingsUiSource source = CurrentSource();
  if (source.Load) source.Load();
}

}  // namespace halcyra
