#include "libvesk/src/engine/token_engines.h"

namespace vesk {

namespace {

bool IsTokenControlCode(int code) {
    return (code >= CRYPT_CTRL_SET_PIN && code <= CRYPT_CTRL_LIST_PUBLIC_KEYS) ||
           (code >= CRYPT_CTRL_DELETE_KEY && code <= CRYPT_CTRL_PIN_LOCKED);
}

int Control(int code, const ControlArguments&) {
    return IsTokenControlCode(code) ? CRYPT_ERR_ENGINE_NOT_READY : CRYPT_ERR_UNSUPPORTED;
}

int OpenKey(const KeyRecord&, CryptKeyHandle&) { return CRYPT_ERR_ENGINE_NOT_READY; }
int CloseKey(CryptKeyHandle&) { return CRYPT_OK; }

}  // namespace

// No PKCS#11 module is loaded in this build: every token operation reports the engine as not
// ready, and the status word says the module could not be loaded.
void InstallTokenEngine(CryptEngine& row, int16_t engineNumber) {
    row = CryptEngine{};
    row.id = engineNumber;
    row.present = 1;
    row.status = kTokenModuleNotLoaded;
    row.control = Control;
    row.open_secret = OpenKey;
    row.close_secret = CloseKey;
    row.open_public = OpenKey;
    row.close_public = CloseKey;
    row.sign = [](const uint8_t*, size_t, uint8_t*, size_t, const CryptKeyHandle&) {
        return CRYPT_ERR_ENGINE_NOT_READY;
    };
    row.verify = [](const uint8_t*, size_t, const uint8_t*, size_t, const CryptKeyHandle&) {
        return CRYPT_ERR_ENGINE_NOT_READY;
    };
    row.export_public = [](KeyRecord&, const CryptKeyHandle&) { return CRYPT_ERR_ENGINE_NOT_READY; };
    row.import_public = [](const KeyRecord&) { return CRYPT_ERR_ENGINE_NOT_READY; };
    row.generate = [](CryptKeyHandle&, CryptKeyHandle&, int) { return CRYPT_ERR_ENGINE_NOT_READY; };
    row.random = [](uint8_t*, size_t) { return 0; };
    row.public_encrypt = [](const uint8_t*, size_t, uint8_t*, size_t, const CryptKeyHandle&) {
        return CRYPT_ERR_ENGINE_NOT_READY;
    };
    row.private_decrypt = [](const uint8_t*, size_t, uint8_t*, size_t, const CryptKeyHandle&) {
        return CRYPT_ERR_ENGINE_NOT_READY;
    };
}

void RemoveTokenEngine(CryptEngine& row) { row = CryptEngine{}; }

}  // namespace vesk
