// Entry points whose key-file, key-card and encryption formats are not part of this build yet:
// they exist so that the library's export set is complete, and fail cleanly.

#include "libvesk/include/vesk.h"

extern "C" {

int Crypt_GenKeyCard(char*, int, const char*, uint32_t) { return CRYPT_ERR_UNSUPPORTED; }
int Crypt_GenKeyCardToFile(const char*, const char*, uint32_t) { return CRYPT_ERR_UNSUPPORTED; }
int Crypt_ReadKeyCardFromFile(const char*, uint32_t*, char*) { return CRYPT_ERR_UNSUPPORTED; }
int Crypt_GenKey(int, const char*, int, CryptKeyHandle*, CryptKeyHandle*, int) {
    return CRYPT_ERR_UNSUPPORTED;
}
int Crypt_GenKeyFromFile(int, const char*, CryptKeyHandle*, CryptKeyHandle*, int) {
    return CRYPT_ERR_UNSUPPORTED;
}

int Crypt_OpenSecretKey(int, const char*, int, const char*, CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}
int Crypt_OpenSecretKeyFromFile(int, const char*, const char*, CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}
int Crypt_OpenSecretKeyFromStore(int, uint32_t, CryptKeyHandle*) { return CRYPT_ERR_UNSUPPORTED; }
int Crypt_OpenSecretKey2(int, const char*, int, const char*, CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}
int Crypt_OpenPublicKey(int, const char*, int, uint32_t, CryptKeyHandle*, const CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}
int Crypt_OpenPublicKeyFromFile(int, const char*, uint32_t, CryptKeyHandle*,
                                const CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}
int Crypt_OpenPublicKeyFromStore(int, uint32_t, CryptKeyHandle*) { return CRYPT_ERR_UNSUPPORTED; }
int Crypt_OpenPublicKey2(int, const char*, int, CryptKeyHandle*) { return CRYPT_ERR_UNSUPPORTED; }

int Crypt_ExportSecretKey(char*, int, const char*, const CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}
int Crypt_ExportSecretKeyToFile(const char*, const char*, const CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}
int Crypt_ExportPublicKey(char*, int, const CryptKeyHandle*, const CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}
int Crypt_ExportPublicKeyToFile(const char*, const CryptKeyHandle*, const CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}
int Crypt_ImportSecretKey(int, const char*, int, const char*) { return CRYPT_ERR_UNSUPPORTED; }
int Crypt_ImportSecretKeyFromFile(int, const char*, const char*) { return CRYPT_ERR_UNSUPPORTED; }
int Crypt_ImportPublicKey(int, const char*, int, uint32_t, const CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}
int Crypt_ImportPublicKeyFromFile(int, const char*, uint32_t, const CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}

}  // extern "C"
