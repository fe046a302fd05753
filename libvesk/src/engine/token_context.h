#pragma once
// What a token engine (2, 5 or 6) keeps between calls: its PKCS#11 module, the PIN, the chosen
// slot, and the names its keys go by on the token.

#include "libvesk/src/engine/crypt_engine.h"
#include "libvesk/src/engine/pkcs11/extended_functions.h"
#include "libvesk/src/engine/pkcs11/pkcs11_module.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vesk::token {

inline constexpr char kLabelPrefix[] = "halcy";
inline constexpr size_t kLabelPrefixLength = sizeof kLabelPrefix - 1;
inline constexpr size_t kTokenNameLength = 23;
inline constexpr size_t kListedValueSize = 64;
inline constexpr size_t kPinSize = 64;

enum class Variant { EToken = 0, ExtendedFirst = 1, ExtendedFallback = 2, Isbc = 3 };

struct TokenContext {
  int16_t engine = 0;
  CryptEngine* row = nullptr;
  Pkcs11Module module;
  char pin[kPinSize] = {};
  int slotIndex = 0;
  std::string modulePath;  // set by control code 3
  Variant variant = Variant::EToken;
  ExtendedFunctionList* extended = nullptr;

  CK_FUNCTION_LIST* functions() const { return module.functions(); }
  bool isbc() const { return engine == CRYPT_ENGINE_ISBC_TOKEN; }
  size_t pinLimit() const { return engine == CRYPT_ENGINE_EXTENDED_TOKEN ? 15 : 62; }
  void WipePin();
};

// The context of engine 2, 5 or 6 (any other number: 6's).
TokenContext& ContextOf(int engine);

// The label a key of that serial carries on the token: "halcy" and the serial.
std::string KeyLabel(uint32_t serial);

// The slot at an index of the list of slots holding a token.
bool SlotAt(TokenContext& context, int index, CK_SLOT_ID& slot);

// Module loading of Crypt_Initialize, with engine 5's extended list and its second module name.
int32_t LoadEngineModule(TokenContext& context);

}  // namespace vesk::token
