#pragma once

// The vendor's extended function list of engine 5's modules, as this library calls it. Only
// the second and third functions are used; what their records mean beyond the fields named here
// is the module maker's.

#include <p11-kit/pkcs11.h>

#include <cstdint>

namespace vesk {

inline constexpr char kExtendedListSymbol[] = "C_EX_GetFunctionListExtended";

// The token information record of the third function: 152 bytes of 32-bit words.
inline constexpr size_t kExtendedInfoSize = 152;
inline constexpr size_t kExtendedInfoTypeOffset = 4;      // 2 or 17: the kind that needs flag 6
inline constexpr size_t kExtendedInfoRetriesOffset = 40;  // administrator PIN retries
inline constexpr size_t kExtendedInfoValueOffset = 48;    // stored through code 18's pointer
inline constexpr size_t kExtendedInfoResultOffset = 52;   // code 18's result
inline constexpr size_t kExtendedInfoFlagOffset = 140;    // 1: the kind that needs flag 6

// The parameter record of the second function (token initialisation): thirteen values in this
// order; pointers take their native width here, and the first word holds the record's size.
struct ExtendedInitParameters {
  uint32_t size;
  uint32_t version;  // 1
  const uint8_t* adminPin;
  uint32_t adminPinLength;
  const uint8_t* userPin;
  uint32_t userPinLength;
  uint32_t pinPolicy;      // 3
  uint32_t adminPinFlags;  // 6 or 1
  uint32_t userPinFlags;   // 6 or 1
  uint32_t adminRetries;   // 10
  uint32_t userRetries;    // 10
  const char* label;
  uint32_t labelLength;
};

struct ExtendedFunctionList {
  CK_VERSION version;
  CK_RV (*reserved)(void);
  using InitializeToken = CK_RV (*)(CK_SLOT_ID slot, const uint8_t* pin, CK_ULONG pinLength,
                                    ExtendedInitParameters* parameters);
  InitializeToken initialize_token;
  CK_RV (*token_info)(CK_SLOT_ID slot, uint8_t* info);
};

}  // namespace vesk
