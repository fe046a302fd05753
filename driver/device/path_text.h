#pragma once
#include <string>

namespace halcyra {

inline constexpr char kPathSeparator = '/';

// The path with one separator at its end; a lone separator for an empty path.
inline std::string WithTrailingSeparator(std::string path) {
  if (path.empty() || path.back() != kPathSeparator) path += kPathSeparator;
  return path;
}

}  // namespace halcyra
