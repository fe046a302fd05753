/*
 * Fills and erases a bounded passphrase buffer, refusing input that does not fit.
 */
#include "tools/vesk/secret_text.h"

#include <cstring>

namespace vesktool {

bool SecretText::Append(char c) {
  if (bytes_.size() + 1 >= kCapacity) return false;
  bytes_.push_back(c);
  return true;
}

bool SecretText::Assign(std::string_view text) {
  // Runs before the length check, so a refused text leaves the buffer empty.
  Wipe();
  if (text.size() >= kCapacity) return false;
  bytes_.append(text);
  return true;
}

void SecretText::Wipe() { WipeString(bytes_); }

void WipeString(std::string& text) {
  // Unlike a plain memset, explicit_bzero is not optimised away.
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}

}  // namespace vesktool
