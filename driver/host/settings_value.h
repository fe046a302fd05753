#pragma once
// The current value of one setting. The text of a secret setting (the scrambled passphrase is as
// good as clear to anyone with the driver) lives in secret storage, never in a plain string; every
// other value, a secret setting's value of another kind included, is kept as the variant it came as.
#include <string_view>

#include "driver/support/secret_bytes.h"
#include "platform/automation/variant.h"

namespace halcyra {

class TSettingValue {
 public:
  TSettingValue() = default;
  TSettingValue(const automation::Variant& value, bool secret) { Assign(value, secret); }
  // A copy of a secret is a secret too.
  TSettingValue(const TSettingValue& other);
  TSettingValue& operator=(const TSettingValue& other);
  TSettingValue(TSettingValue&&) noexcept = default;
  TSettingValue& operator=(TSettingValue&&) noexcept = default;

  // References followed: nothing points into the caller's storage.
  void Assign(const automation::Variant& value, bool secret);
  void AssignText(std::string_view text, bool secret);
  // A text already held goes into secret storage.
  void MakeSecret();

  bool IsSecret() const { return secretKind_ != automation::VT_EMPTY; }
  bool IsEmpty() const { return !IsSecret() && plain_.IsEmpty(); }
  // The value as it was assigned, kind included. For a secret that is a plain copy: the host's
  // own once handed over, otherwise a temporary its holder wipes (WipeOwnText).
  automation::Variant Plain() const;
  // The value by the standard text conversion, in secret storage.
  SecretBytes Text() const;

 private:
  automation::Variant plain_;
  SecretBytes secret_;
  automation::VARTYPE secretKind_ = automation::VT_EMPTY;  // the text kind while secret_ holds the value
};

}  // namespace halcyra
