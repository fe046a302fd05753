#pragma once
// How the full settings list shows a setting's value and stores what its row editors leave,
// in both front ends.
#include <optional>
#include <string>

#include "driver/host/settings.h"

namespace halcyra {
class TBaseDevice;
}

namespace halcyra::ui {

// The value's text in a cell; empty for a value without a text form.
std::string SettingCellText(const automation::Variant& Value);
// Whether a Boolean row's editor starts on "True": false for anything but a true value.
bool SettingCellTrue(const automation::Variant& Value);

// The value an editor leaves in a row stored into its setting: `Chosen` from the drop-down list
// of "False" and "True", otherwise `Typed` converted for the setting's type. False for a row
// without a setting.
bool StoreEditedValue(TBaseDevice& Device, int Row, std::optional<bool> Chosen, const std::string& Typed);
// The row's setting back to its default; false for a row without a setting.
bool ResetRowToDefault(TBaseDevice& Device, int Row);

}  // namespace halcyra::ui
