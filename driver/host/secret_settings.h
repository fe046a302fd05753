#pragma once
// Settings whose values never reach a log: call traces show them masked wherever a settings
// table travels ("GetSettings" OutData, "SetSettings" InData, or any other array laid out the
// same way: field 0 the ID, field 1 the value, field 3 the default, read as settings_table.h
// reads them for "SetSettings").
#include <string>
#include <vector>

#include "platform/automation/variant.h"

namespace halcyra {

inline constexpr const char* kMaskedValueText = "******";

// A copy of `value` in which, inside every two-dimensional array nested in it, the value and
// default fields of each column whose ID field names one of `secretIDs` (letter case ignored)
// are replaced by kMaskedValueText when not empty.
automation::Variant MaskSecretSettings(const automation::Variant& value, const std::vector<std::string>& secretIDs);

// False when MaskSecretSettings would give the value unchanged (so a trace need not copy it);
// true also when it might not, an array behind a reference.
bool HoldsSecretSettings(const automation::Variant& value, const std::vector<std::string>& secretIDs);

// Wipes, where they lie, the texts in the same cells of the settings tables `value` holds itself
// (never through a reference): for the driver's own copies of a settings exchange once it is done.
void WipeSecretSettings(automation::Variant& value, const std::vector<std::string>& secretIDs) noexcept;

// Wipes the settings cells of a value when it goes out of scope, however the call ends.
class TSecretSettingsWipe {
 public:
  TSecretSettingsWipe(automation::Variant& value, const std::vector<std::string>& secretIDs)
      : value_(value), secretIDs_(secretIDs) {}
  ~TSecretSettingsWipe() { WipeSecretSettings(value_, secretIDs_); }
  TSecretSettingsWipe(const TSecretSettingsWipe&) = delete;
  TSecretSettingsWipe& operator=(const TSecretSettingsWipe&) = delete;

 private:
  automation::Variant& value_;
  const std::vector<std::string>& secretIDs_;
};

}  // namespace halcyra
