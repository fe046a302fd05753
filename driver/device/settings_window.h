#pragma once
// The seam between the device base and the settings UI. The UI installs a factory that makes
// the common settings window for a device with its settings pages; the device base shows it
// modally between StoreFocus and RestoreFocus. Page classes are the UI's own: the device base
// only passes them on.
#include <functional>
#include <memory>
#include <vector>

namespace halcyra {

class TBaseDevice;

// A kind of settings page the UI knows how to make; a driver names its pages by these.
class TSettingsPageClass {
 public:
  virtual ~TSettingsPageClass() = default;
};

using TSettingsPageClasses = std::vector<const TSettingsPageClass*>;

class ISettingsWindow {
 public:
  virtual ~ISettingsWindow() = default;
  // Shows the window modally; true when it closed with OK.
  virtual bool ShowModal() = 0;
};

// Makes the window for `Device` with `Pages`; its device-test command is offered when
// `DeviceTestAllowed`.
using TSettingsWindowFactory = std::function<std::unique_ptr<ISettingsWindow>(
    TBaseDevice& Device, const TSettingsPageClasses& Pages, bool DeviceTestAllowed)>;

// The installed factory; empty until the settings UI installs one.
TSettingsWindowFactory CurrentSettingsWindowFactory();
// Installs `Factory` and returns the one it replaces.
TSettingsWindowFactory InstallSettingsWindowFactory(TSettingsWindowFactory Factory);

}  // namespace halcyra
