#pragma once
// Paths held as the driver's UTF-8 text, to and from std::filesystem::path. A path built from a
// plain std::string takes it in the system's narrow encoding, which on Windows is not UTF-8
// (the C library there widens each byte on its own); the char8_t forms are UTF-8 everywhere.
#include <filesystem>
#include <string>
#include <string_view>

namespace halcyra {

inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace halcyra
