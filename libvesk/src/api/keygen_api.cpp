// Key pair generation for a given serial and owner's name.

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/api_guard.h"
#include "libvesk/src/engine/engine_table.h"

#include <cstring>

namespace vesk {
namespace {

void PrepareHandle(CryptKeyHandle& handle, int engine, uint16_t kind, uint32_t serial,
                   const char* name) {
    std::memset(&handle, 0, sizeof handle);
    handle.engine = static_cast<int16_t>(engine);
    handle.kind = kind;
    handle.serial = serial;
    std::strncpy(handle.name, name, sizeof handle.name - 1);
}

}  // namespace
}  // namespace vesk

using namespace vesk;

extern "C" {

int Crypt_GenKey2(int engine, uint32_t serial, const char* userId, CryptKeyHandle* secretKey,
                  CryptKeyHandle* publicKey, int bits) {
    return Guarded([&] {
        RequireArguments(userId, secretKey, publicKey);
        std::memset(secretKey, 0, sizeof *secretKey);
        std::memset(publicKey, 0, sizeof *publicKey);
        const CryptEngine& row = RequireOperation<&CryptEngine::generate>(engine);
        PrepareHandle(*secretKey, engine, CRYPT_KEY_SECRET, serial, userId);
        PrepareHandle(*publicKey, engine, CRYPT_KEY_PUBLIC, serial, userId);
        return row.generate(*secretKey, *publicKey, bits);
    });
}

}  // extern "C"
