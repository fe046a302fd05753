#pragma once
// The settings eqhost keeps for each device identifier, one file per device, the way a host
// keeps them: handed to the driver through "SetSettings" and refreshed from "GetSettings".
//
// A file holds {"DeviceID": ID, "Settings": {SETTING_ID: VALUE, ...}} with values in the JSON
// form of json_variant.h. Files are readable by their owner only: they may hold the scrambled
// passphrase.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/variant.h"

namespace eqhost {

using SettingValues = std::vector<std::pair<std::string, automation::Variant>>;

class SettingsStore {
 public:
  explicit SettingsStore(std::string folder) : folder_(std::move(folder)) {}

  // The file of a device: the identifier with every character outside [A-Za-z0-9_-] and a
  // leading "." written as %XX, so that no identifier names a path outside the folder.
  std::string FileOf(const std::string& deviceID) const;
  // nullopt when the device has no file. Throws std::runtime_error for an unreadable file.
  std::optional<SettingValues> Load(const std::string& deviceID) const;
  // Replaces the device's file atomically. Throws std::runtime_error.
  void Save(const std::string& deviceID, const SettingValues& values) const;

 private:
  std::string folder_;
};

// ID and value of every setting in a "GetSettings" OutData ([settings table]).
SettingValues SettingsFromOutData(const automation::Variant& outData);
// The "SetSettings" InData a host sends back: the driver's table with the stored values laid
// over it; IDs the driver does not know are left out.
automation::Variant SetSettingsInData(const automation::Variant& getSettingsOutData, const SettingValues& stored);

}  // namespace eqhost
