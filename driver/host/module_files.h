#pragma once
// The driver module's own file, its version and the per-machine data folder.
#include <array>
#include <cstdint>
#include <string>

namespace halcyra {

// The four file-version numbers (major, minor, release, build) of a module file; of the driver
// module itself for an empty name. All zero when the file carries no version record.
std::array<uint16_t, 4> ReadFileVersion(const std::string& fileName = {});
// "major.minor.release.build".
std::string FileVersionText(const std::string& fileName = {});
// Full path of the driver module (not of the host program).
std::string ModuleFileName();
// The per-machine application-data folder, created when missing, with a trailing separator.
std::string CommonDataFolder();

}  // namespace halcyra
