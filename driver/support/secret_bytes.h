#pragma once
// The one type for passphrases, PINs and key bytes: their storage is pages of their own (out of
// core dumps, locked where the system allows) and is wiped whenever it is given back, on
// growth as on release. Never copied implicitly, never turned into a std::string: hand it on as
// bytes (view(), c_str()) to the call that needs it.
#include <cstddef>
#include <string_view>
#include <vector>

#include "driver/support/secret_bytes_pages.h"

namespace halcyra {

template <class T>
struct SecretAllocator {
  using value_type = T;
  SecretAllocator() = default;
  template <class U>
  SecretAllocator(const SecretAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateSecretPages(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { ReleaseSecretPages(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const SecretAllocator<U>&) const noexcept {
    return true;
  }
};

class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::string_view bytes) { Assign(bytes); }
  SecretBytes(SecretBytes&&) noexcept = default;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes() { Clear(); }

  // A deliberate second copy, in secret storage too.
  SecretBytes Copy() const { return SecretBytes(view()); }

  void Assign(std::string_view bytes);
  void Append(char byte);
  // Room for `size` bytes without moving (each move takes new pages).
  void Reserve(std::size_t size) { bytes_.reserve(size + 1); }
  // Keeps the first `size` bytes, wiping the rest.
  void Truncate(std::size_t size) noexcept;
  // Wipes the bytes held; the storage stays for the next value.
  void Clear() noexcept;

  std::string_view view() const { return {data(), size()}; }
  // Always terminated by a zero byte, for the C interfaces that take a passphrase.
  const char* c_str() const { return bytes_.empty() ? "" : bytes_.data(); }
  const char* data() const { return c_str(); }
  char* data() { return bytes_.empty() ? nullptr : bytes_.data(); }
  std::size_t size() const { return bytes_.empty() ? 0 : bytes_.size() - 1; }
  bool empty() const { return size() == 0; }

  friend bool operator==(const SecretBytes& a, const SecretBytes& b) { return a.view() == b.view(); }

 private:
  std::vector<char, SecretAllocator<char>> bytes_;  // the bytes and a zero, or nothing
};

}  // namespace halcyra
