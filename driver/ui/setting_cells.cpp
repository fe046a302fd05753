#include "driver/ui/setting_cells.h"

#include <exception>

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

}  // namespace halcyra::ui
