#pragma once
// A new folder of the user's own below the system's temporary folder.
#include <filesystem>

namespace halcyra {

// The system's temporary folder in its long form, followed by a new identifier in braces; made
// at once, for the calling user alone. Failures throw std::system_error.
std::filesystem::path CreatePrivateTempFolder();

}  // namespace halcyra
