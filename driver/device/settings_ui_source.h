#pragma once
// Where the settings windows come from when nothing has installed them yet: a part of the
// driver loaded the first time a window is needed, so that a process which never shows one
// never loads a window toolkit.
#include <functional>

namespace halcyra {

struct TSettingsUiSource {
  // Whether the part is there to be loaded; loads nothing.
  std::function<bool()> Present;
  // Loads the part, which installs its window factory; raises DriverError saying why it cannot.
  std::function<void()> Load;
};

// Installs `Source` in place of the current one.
void InstallSettingsUiSource(TSettingsUiSource Source);

// Whether a settings window can be shown: a window factory is installed, or the source's part
// is present.
bool SettingsUiPresent();

// Loads the source's part unless a window factory is installed already; raises what its Load
// raises. Without a source it does nothing (the window then reports itself unavailable).
void LoadSettingsUi();

}  // namespace halcyra
