#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "libvesk/src/crypto/wipe.h"

namespace vesk {

// Heap bytes that are overwritten with zeros before they are released: working space that may
// hold key material or digests.
class WipedBuffer {
 public:
  explicit WipedBuffer(size_t size) : bytes_(size, 0) {}
  ~WipedBuffer() { Wipe(); }
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  char* chars() { return reinterpret_cast<char*>(bytes_.data()); }
  size_t size() const { return bytes_.size(); }
  void Wipe() {
    if (!bytes_.empty()) SecureWipe(bytes_.data(), bytes_.size());
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Overwrites an object's bytes with zeros in a way the compiler keeps.
template <typename T>
void WipeObject(T& object) {
  SecureWipe(&object, sizeof object);
}

}  // namespace vesk
