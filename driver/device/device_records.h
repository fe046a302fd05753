#pragma once
// Small records of the device base: its state, saved setting values and additional actions.
#include <string>

#include "driver/host/settings_value.h"
#include "platform/automation/variant.h"

namespace halcyra {

// dsUnknown is never set.
enum TDeviceState { dsCreated, dsInited, dsEnabled, dsUnknown };

struct TShortSettingStruct {
  std::string ID;
  TSettingValue Value;
};

// An extra command the settings window offers for a device.
struct TAdditionalAction {
  std::string ID;
  std::string Caption;
};

}  // namespace halcyra
