#pragma once
// How the full settings list shows a setting's value, in both front ends.
#include <string>

#include "driver/host/settings.h"

namespace halcyra::ui {

// The value's text in a cell; empty for a value without a text form.
std::string SettingCellText(const automation::Variant& Value);
// Whether a Boolean row's editor starts on "True": false for anything but a true value.
bool SettingCellTrue(const automation::Variant& Value);

}  // namespace halcyra::ui
