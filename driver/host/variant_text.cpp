/*
 * Looks a text up through Locate and overwrites it there. By-reference variants are turned away
 * before the lookup, because following one would lead to the caller's string.
 */
#include "driver/host/variant_text.h"

#include "driver/support/secure_wipe.h"

namespace halcyra {

const std::string* TextInPlace(const automation::Variant& value) {
  const automation::Variant::Slot slot = value.Locate();
  if (slot.kind != automation::VT_BSTR && slot.kind != automation::VT_LPSTR) return nullptr;
  return static_cast<const std::string*>(slot.data);
}

void WipeOwnText(automation::Variant& value) noexcept {
  if (value.IsByRef()) return;
  if (const std::string* text = TextInPlace(value)) SecureWipe(*const_cast<std::string*>(text));
}

}  // namespace halcyra
