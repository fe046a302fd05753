// A stand-in signing library that exports the bound entry points by name only. Built once
// complete and once without Crypt_GenKey2, to show how the driver treats an older library.
#define STUB(name, result) \
  extern "C" __attribute__((visibility("default"))) int name() { return result; }

// Recognisable results, so a test can tell that the call reached this file.
STUB(Crypt_Initialize, 4242)
STUB(Crypt_Ctrl_Null, 0)
STUB(Crypt_Ctrl_String, 0)
STUB(Crypt_Ctrl_Int, 0)
STUB(Crypt_Ctrl_Ptr, 0)
STUB(Crypt_GenKeyCard, 0)
STUB(Crypt_GenKeyCardToFile, 0)
STUB(Crypt_ReadKeyCardFromFile, 0)
STUB(Crypt_GenKey, 0)
STUB(Crypt_GenKeyFromFile, 0)
#ifndef VESK_STUB_OMIT_GENKEY2
STUB(Crypt_GenKey2, 0)
#endif
STUB(Crypt_OpenSecretKey, 0)
STUB(Crypt_OpenSecretKeyFromFile, 0)
STUB(Crypt_OpenSecretKeyFromStore, 0)
STUB(Crypt_OpenPublicKey, 0)
STUB(Crypt_OpenPublicKeyFromFile, 0)
STUB(Crypt_OpenPublicKeyFromStore, 0)
STUB(Crypt_ExportSecretKey, 0)
STUB(Crypt_ExportSecretKeyToFile, 0)
STUB(Crypt_ExportPublicKey, 0)
STUB(Crypt_ExportPublicKeyToFile, 0)
STUB(Crypt_ImportSecretKey, 0)
STUB(Crypt_ImportSecretKeyFromFile, 0)
STUB(Crypt_ImportPublicKey, 0)
STUB(Crypt_ImportPublicKeyFromFile, 0)
STUB(Crypt_Sign, 0)
STUB(Crypt_Verify, 0)
STUB(Crypt_Encrypt, 0)
STUB(Crypt_Decrypt, 0)
STUB(Crypt_CloseKey, 0)
STUB(Crypt_Done, 77)
