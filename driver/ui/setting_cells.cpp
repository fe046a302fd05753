#include "driver/ui/setting_cells.h"

#include <exception>

#include "driver/device/base_device.h"

namespace halcyra::ui {

std::string SettingCellText(const automation::Variant& Value) {
  try {
    return Value.ToText();
  } catch (const std::exception&) {
    return {};
  }
}

bool SettingCellTrue(const automation::Variant& Value) {
  try {
    return Value.ToBool();
  } catch (const std::exception&) {
    return false;
  }
}

bool StoreEditedValue(TBaseDevice& Device, int Row, std::optional<bool> Chosen, const std::string& Typed) {
  const TSettingStruct* setting = Row >= 0 ? Device.GetSetting(Row) : nullptr;
  if (setting == nullptr) return false;
  Device.SetSettingValue(setting->ID, Chosen ? automation::Variant(*Chosen) : TextToValue(setting->ValueType, Typed));
  return true;
}

bool ResetRowToDefault(TBaseDevice& Device, int Row) {
  const TSettingStruct* setting = Row >= 0 ? Device.GetSetting(Row) : nullptr;
  if (setting == nullptr) return false;
  Device.SetSettingValue(setting->ID, setting->Default);
  return true;
}

}  // namespace halcyra::ui
