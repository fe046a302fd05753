#include "libvesk/src/engine/system_engine.h"

namespace vesk {

void InstallSystemEngine(CryptEngine& row) {
    row = CryptEngine{};
    row.id = CRYPT_ENGINE_SYSTEM;
    row.present = 1;
}

void RemoveSystemEngine(CryptEngine& row) { row = CryptEngine{}; }

}  // namespace vesk
