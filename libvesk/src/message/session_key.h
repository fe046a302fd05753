#pragma once

#include <cstddef>
#include <cstdint>

#include "libvesk/src/crypto/wipe.h"

namespace vesk {

// The IDEA key of one long message; wiped when it goes out of scope.
struct SessionKey {
  static constexpr size_t kSize = 16;

  SessionKey() = default;
  ~SessionKey() { SecureWipe(bytes, sizeof bytes); }
  SessionKey(const SessionKey&) = delete;
  SessionKey& operator=(const SessionKey&) = delete;

  uint8_t bytes[kSize] = {};
};

}  // namespace vesk
