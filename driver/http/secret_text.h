#pragma once
// Credentials are zeroed before their memory goes back to the allocator.
#include <string>

#include "driver/support/secure_wipe.h"

namespace halcyra {

inline void WipeString(std::string& text) {
  SecureWipe(text);
  text.clear();
}

}  // namespace halcyra
