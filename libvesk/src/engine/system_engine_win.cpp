// Row 3 in the Windows build: the system provider is not bound here yet, so the row stays
// absent and every call on it ends in CRYPT_ERR_ENGINE_NOT_READY.

#include "libvesk/src/engine/system_engine.h"

namespace vesk {

void InstallSystemEngine(CryptEngine& row) {
    row = CryptEngine{};
    row.id = CRYPT_ENGINE_SYSTEM;
}

void RemoveSystemEngine(CryptEngine& row) { row = CryptEngine{}; }

}  // namespace vesk
