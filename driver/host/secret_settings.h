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

}  // namespace halcyra
