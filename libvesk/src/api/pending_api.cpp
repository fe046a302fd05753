// Entry points whose key-file, key-card and encryption formats are not part of this build yet:
// they exist so that the library's export set is complete, and fail cleanly.

#include "libvesk/include/vesk.h"

extern "C" {

int Crypt_Encrypt(const char*, int, char*, int, const CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}
int Crypt_Decrypt(const char*, int, char*, int, const CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}
int Crypt_EncryptLong(const char*, int, char*, int, const CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}
int Crypt_DecryptLong(const char*, int, char*, int, const CryptKeyHandle*) {
    return CRYPT_ERR_UNSUPPORTED;
}

}  // extern "C"
