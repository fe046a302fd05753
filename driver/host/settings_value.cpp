/*
 * Keeps one setting's value on one of two sides, with secretKind_ telling which: VT_EMPTY means
 * plain_ holds it, a text kind means secret_ does. Assigning fills one side and empties the other,
 * and the readers branch on that kind.
 */
#include "driver/host/settings_value.h"

#include <string>

#include "driver/host/variant_text.h"
#include "driver/support/secure_wipe.h"

namespace halcyra {

using automation::Variant;

TSettingValue::TSettingValue(const TSettingValue& other)
    : plain_(other.plain_), secret_(other.secret_.Copy()), secretKind_(other.secretKind_) {}

TSettingValue& TSettingValue::operator=(const TSettingValue& other) {
  // The copy is finished before the old value is touched, then moved in; being a temporary, it
  // selects the move assignment and not this operator again.
  if (this != &other) *this = TSettingValue(other);
  return *this;
}

void TSettingValue::Assign(const Variant& value, bool secret) {
  const std::string* text = secret ? TextInPlace(value) : nullptr;
  if (text == nullptr) {
    secret_.Clear();
    secretKind_ = automation::VT_EMPTY;
    plain_ = value.Value();
    return;
  }
  plain_ = Variant();
  secret_.Assign(*text);
  secretKind_ = value.Kind();
}

void TSettingValue::AssignText(std::string_view text, bool secret) {
  if (!secret) {
    Assign(Variant(std::string(text)), false);
    return;
  }
  plain_ = Variant();
  secret_.Assign(text);
  secretKind_ = automation::VT_BSTR;
}

void TSettingValue::MakeSecret() {
  if (IsSecret() || TextInPlace(plain_) == nullptr) return;
  // Moved out first because Assign empties plain_ before it reads the text, which would be gone if
  // plain_ itself were passed.
  Variant held = std::move(plain_);
  plain_ = Variant();
  Assign(held, true);
  WipeOwnText(held);
}

Variant TSettingValue::Plain() const {
  if (!IsSecret()) return plain_;
  std::string text(secret_.view());
  return secretKind_ == automation::VT_LPSTR ? Variant::AnsiString(std::move(text)) : Variant(std::move(text));
}

SecretBytes TSettingValue::Text() const {
  if (IsSecret()) return secret_.Copy();
  if (const std::string* text = TextInPlace(plain_)) return SecretBytes(*text);
  std::string text = plain_.ToText();
  SecretBytes bytes(text);
  WipeString(text);
  return bytes;
}

}  // namespace halcyra
