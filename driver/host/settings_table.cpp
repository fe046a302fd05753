/*
 * Both overloads turn a field and column into the array's two indexes, field first; the ID reader
 * goes through the const one and converts the cell.
 */
#include "driver/host/settings_table.h"

#include "platform/automation/variant.h"

namespace halcyra {

const automation::Variant& SettingField(const automation::SafeArray& table, int32_t field, int32_t column) {
  return table.At({field, column});
}

automation::Variant& SettingField(automation::SafeArray& table, int32_t field, int32_t column) {
  return table.At({field, column});
}

std::string SettingColumnID(const automation::SafeArray& table, int32_t column) {
  return SettingField(table, kSettingIDField, column).ToText();
}

}  // namespace halcyra
