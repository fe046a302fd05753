#pragma once
// The seam between the driver and the window system for its one message box: a modal
// information box with a single Close button. The settings UI installs the shower; without one
// (no window system in the process) nothing is shown.
#include <functional>
#include <string>

namespace halcyra {

using TInformationBoxShower = std::function<void(const std::string& Text)>;

// Shows `Text` through the installed shower; never raises.
void ShowInformationBox(const std::string& Text);
// Installs `Shower` and returns the one it replaces.
TInformationBoxShower InstallInformationBoxShower(TInformationBoxShower Shower);

}  // namespace halcyra
