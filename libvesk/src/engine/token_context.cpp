#include "libvesk/src/engine/token_context.h"

#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/engine/token_engines.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vesk::token {
namespace {

const char* ModuleName(const char* variable, const char* fallback) {
  const char* chosen = std::getenv(variable);
  return chosen != nullptr && *chosen != '\0' ? chosen : fallback;
}

}  // namespace

void TokenContext::WipePin() { SecureWipe(pin, sizeof pin); }

TokenContext& ContextOf(int engine) {
  static TokenContext contexts[3];
  switch (engine) {
    case CRYPT_ENGINE_ETOKEN: return contexts[0];
    case CRYPT_ENGINE_EXTENDED_TOKEN: return contexts[1];
    default: return contexts[2];
  }
}

std::string KeyLabel(uint32_t serial) {
  char label[32];
  std::snprintf(label, sizeof label, "%s%lu", kLabelPrefix, static_cast<unsigned long>(serial));
  return label;
}

bool SlotAt(TokenContext& context, int index, CK_SLOT_ID& slot) {
  CK_FUNCTION_LIST* f = context.functions();
  if (f == nullptr || index < 0) return false;
  CK_ULONG count = 0;
  CK_RV rv = f->C_GetSlotList(CK_TRUE, nullptr, &count);
  if (rv == CKR_CRYPTOKI_NOT_INITIALIZED && context.variant != Variant::EToken && context.module.Reinitialize()) {
    rv = f->C_GetSlotList(CK_TRUE, nullptr, &count);
  }
  if (rv != CKR_OK || count == 0) return false;
  std::vector<CK_SLOT_ID> slots(count);
  if (f->C_GetSlotList(CK_TRUE, slots.data(), &count) != CKR_OK) return false;
  if (static_cast<CK_ULONG>(index) >= count) return false;
  slot = slots[static_cast<size_t>(index)];
  return true;
}

int32_t LoadEngineModule(TokenContext& context) {
  context.extended = nullptr;
  const char* path = nullptr;
  switch (context.engine) {
    case CRYPT_ENGINE_ETOKEN:
      context.variant = Variant::EToken;
      path =
          !context.modulePath.empty() ? context.modulePath.c_str() : ModuleName(kETokenModuleVariable, kETokenModule);
      return context.module.Load(path);
    case CRYPT_ENGINE_ISBC_TOKEN:
      context.variant = Variant::Isbc;
      path = !context.modulePath.empty() ? context.modulePath.c_str()
                                         : ModuleName(kIsbcTokenModuleVariable, kIsbcTokenModule);
      return context.module.Load(path);
    default: break;
  }
  auto loadExtended = [&](const char* modulePath) {
    int32_t result = context.module.Load(modulePath);
    if (result != kModuleLoaded) return result;
    void* list = nullptr;
    result = context.module.LoadVendorList(kExtendedListSymbol, &list);
    if (result == kModuleLoaded) context.extended = static_cast<ExtendedFunctionList*>(list);
    return result;
  };
  context.variant = Variant::ExtendedFirst;
  path = !context.modulePath.empty() ? context.modulePath.c_str()
                                     : ModuleName(kExtendedTokenModuleVariable, kExtendedTokenModule);
  int32_t result = loadExtended(path);
  if (result == kModuleLoaded) return result;
  context.variant = Variant::ExtendedFallback;
  return loadExtended(ModuleName(kExtendedTokenFallbackVariable, kExtendedTokenFallbackModule));
}

}  // namespace vesk::token
