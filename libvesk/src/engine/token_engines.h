#pragma once

#include "libvesk/src/engine/crypt_engine.h"

namespace vesk {

// Module load result of a token row whose module could not be loaded.
inline constexpr int32_t kTokenModuleNotLoaded = 1;

// Fills a token row (2, 5 or 6) and loads its module: present whatever happens to the module,
// the load result in its status word.
void InstallTokenEngine(CryptEngine& row, int16_t engineNumber);

// Wipes the row's PIN, finalises and unloads its module and empties the row.
void RemoveTokenEngine(CryptEngine& row);

// Default module file names and the environment variables that replace them.
inline constexpr char kETokenModule[] = "libetpkcs11.so";
inline constexpr char kETokenModuleVariable[] = "VESK_ETOKEN_MODULE";
inline constexpr char kExtendedTokenModule[] = "librtpkcs11.so";
inline constexpr char kExtendedTokenModuleVariable[] = "VESK_EXTENDED_TOKEN_MODULE";
inline constexpr char kExtendedTokenFallbackModule[] = "libktpkcs11ecp.so";
inline constexpr char kExtendedTokenFallbackVariable[] = "VESK_EXTENDED_TOKEN_FALLBACK_MODULE";
inline constexpr char kIsbcTokenModule[] = "libisbc_pkcs11_main.so";
inline constexpr char kIsbcTokenModuleVariable[] = "VESK_ISBC_TOKEN_MODULE";

}  // namespace vesk
