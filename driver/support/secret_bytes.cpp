#include "driver/support/secret_bytes.h"

#include "driver/support/secure_wipe.h"

namespace halcyra {

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    Clear();
    bytes_.swap(other.bytes_);
  }
  return *this;
}

void SecretBytes::Assign(std::string_view bytes) {
  Clear();
  bytes_.reserve(bytes.size() + 1);
  bytes_.assign(bytes.begin(), bytes.end());
  bytes_.push_back('\0');
}

void SecretBytes::Append(char byte) {
  if (bytes_.empty()) bytes_.push_back('\0');
  bytes_.back() = byte;
  bytes_.push_back('\0');
}

void SecretBytes::Truncate(std::size_t size) noexcept {
  if (size >= this->size()) return;
  SecureWipe(bytes_.data() + size, bytes_.size() - size);
  bytes_.resize(size + 1);
}

void SecretBytes::Clear() noexcept {
  if (!bytes_.empty()) SecureWipe(bytes_.data(), bytes_.size());
  bytes_.clear();
}

}  // namespace halcyra
