#include "libvesk/src/core/library_state.h"

namespace vesk {

LibraryState& Library() {
    static LibraryState state;
    return state;
}

}  // namespace vesk
