#pragma once
// The settings table the host exchanges ("GetSettings" out, "SetSettings" in): a two-dimensional
// array whose first index is the field and whose second runs over the settings. Fields sit at
// their own index whatever the array's lower bounds, and every reader goes through here, so that
// the cells a call applies are the cells its trace masks.
#include <cstdint>
#include <string>

#include "platform/automation/safe_array.h"

namespace halcyra {

inline constexpr int32_t kSettingIDField = 0;
inline constexpr int32_t kSettingValueField = 1;
inline constexpr int32_t kSettingDefaultField = 3;

// Every position of the second index, low to high.
template <class Visit>
void ForEachSettingColumn(const automation::SafeArray& table, Visit visit) {
  for (int64_t column = table.LowerBound(2); column <= table.UpperBound(2); ++column) {
    visit(static_cast<int32_t>(column));
  }
}

// The ID of a column by the standard text conversion. Raises an automation error when the cell
// is missing or does not read as text.
std::string SettingColumnID(const automation::SafeArray& table, int32_t column);

// A field of a column; raises ArrayIndexError when the table has no such cell.
const automation::Variant& SettingField(const automation::SafeArray& table, int32_t field, int32_t column);
automation::Variant& SettingField(automation::SafeArray& table, int32_t field, int32_t column);

}  // namespace halcyra
