#pragma once
// Credentials are zeroed before their memory goes back to the allocator.
#include <string>
#include <string.h>

namespace halcyra {

inline void WipeString(std::string& text) {
  explicit_bzero(text.data(), text.size());
  text.clear();
}

}  // namespace halcyra
