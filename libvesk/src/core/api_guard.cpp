#include "libvesk/src/core/api_guard.h"

#include <cstring>

namespace vesk {

size_t TextLength(const char* text, int length) {
  if (length >= 0) return static_cast<size_t>(length);
  return text == nullptr ? 0 : std::strlen(text);
}

}  // namespace vesk
