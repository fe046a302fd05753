#pragma once
// The exports of libvesk that the driver binds, in binding order, typed by the library's own
// header. Their presence as a whole is the library's version check.
#include <vesk.h>

#include "driver/signing/shared_module.h"

// X(name) once per bound export, in binding order.
#define HALCYRA_VESK_ENTRY_POINTS(X) \
  X(Crypt_Initialize)                \
  X(Crypt_Ctrl_Null)                 \
  X(Crypt_Ctrl_String)               \
  X(Crypt_Ctrl_Int)                  \
  X(Crypt_Ctrl_Ptr)                  \
  X(Crypt_GenKeyCard)                \
  X(Crypt_GenKeyCardToFile)          \
  X(Crypt_ReadKeyCardFromFile)       \
  X(Crypt_GenKey)                    \
  X(Crypt_GenKeyFromFile)            \
  X(Crypt_GenKey2)                   \
  X(Crypt_OpenSecretKey)             \
  X(Crypt_OpenSecretKeyFromFile)     \
  X(Crypt_OpenSecretKeyFromStore)    \
  X(Crypt_OpenPublicKey)             \
  X(Crypt_OpenPublicKeyFromFile)     \
  X(Crypt_OpenPublicKeyFromStore)    \
  X(Crypt_ExportSecretKey)           \
  X(Crypt_ExportSecretKeyToFile)     \
  X(Crypt_ExportPublicKey)           \
  X(Crypt_ExportPublicKeyToFile)     \
  X(Crypt_ImportSecretKey)           \
  X(Crypt_ImportSecretKeyFromFile)   \
  X(Crypt_ImportPublicKey)           \
  X(Crypt_ImportPublicKeyFromFile)   \
  X(Crypt_Sign)                      \
  X(Crypt_Verify)                    \
  X(Crypt_Encrypt)                   \
  X(Crypt_Decrypt)                   \
  X(Crypt_CloseKey)                  \
  X(Crypt_Done)

namespace halcyra {

struct VeskEntryPoints {
#define HALCYRA_VESK_MEMBER(name) decltype(&::name) name = nullptr;
  HALCYRA_VESK_ENTRY_POINTS(HALCYRA_VESK_MEMBER)
#undef HALCYRA_VESK_MEMBER
};

inline constexpr int kVeskEntryPointCount = 0
#define HALCYRA_VESK_COUNT(name) +1
    HALCYRA_VESK_ENTRY_POINTS(HALCYRA_VESK_COUNT)
#undef HALCYRA_VESK_COUNT
    ;
static_assert(kVeskEntryPointCount == 31);

// Looks every export up by name, in binding order, stopping at the first one missing.
// Returns false, with `table` partly filled, when one is missing.
bool BindVeskEntryPoints(const SharedModule& module, VeskEntryPoints& table);

// The process-wide table of the last successful load. Its addresses are only meaningful while
// some handle to the library is open.
const VeskEntryPoints& Vesk();
void PublishVeskEntryPoints(const VeskEntryPoints& table);

}  // namespace halcyra
