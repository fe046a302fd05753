#pragma once
#include <string>

namespace halcyra {

// The display name of a device type identifier (exact letter case); an unknown identifier is
// its own display name.
std::string DeviceTypeName(const std::string& typeId);

}  // namespace halcyra
