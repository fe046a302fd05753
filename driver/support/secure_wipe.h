#pragma once
// Secrets (passphrases, PINs, key bytes) are zeroed before their memory is given back; a call
// into another translation unit that the optimiser may not drop as a dead store.
#include <cstddef>
#include <string>

namespace halcyra {

void SecureWipe(void* data, std::size_t size);

inline void SecureWipe(std::string& text) { SecureWipe(text.data(), text.size()); }

// For a plain string that passed a secret on its way (a header, an encoded form): wiped, then
// emptied. Secrets themselves are held in SecretBytes.
inline void WipeString(std::string& text) {
  SecureWipe(text);
  text.clear();
}

}  // namespace halcyra
