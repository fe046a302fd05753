#pragma once
// "eqhost --version": eqhost's own version and build (as vesk and gateway-emulator say theirs),
// the driver module it would use with its version, and the arithmetic kernel of the libvesk
// beside that module.
#include <string>

namespace eqhost {

// Several lines; a part that cannot be found says so on its line instead.
std::string VersionText(const std::string& driver);

}  // namespace eqhost
