#include "libvesk/src/core/library_state.h"

#include <ctime>

namespace vesk {

uint32_t CurrentTime() { return static_cast<uint32_t>(std::time(nullptr)); }

LibraryState& Library() {
  static LibraryState state;
  return state;
}

}  // namespace vesk
