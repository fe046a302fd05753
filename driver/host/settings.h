#pragma once
// The settings table of a driver object: typed entries the device base fills and exchanges with
// the host. IDs are compared without regard to letter case.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/host/settings_value.h"
#include "driver/support/secret_bytes.h"
#include "platform/automation/variant.h"

namespace halcyra {

enum TDataType { dtNumber = 0, dtString = 1, dtDateTime = 2, dtBoolean = 3 };

struct TSettingStruct {
  std::string ID;
  TSettingValue Value;
  TDataType ValueType = dtString;
  automation::Variant Default;
  bool ReadOnly = false;
  std::string Name;
  std::string Description;
  bool Secret = false;  // its text is kept in secret storage
};

// "Number", "String", "Date", "Boolean".
std::string DataTypeName(TDataType type);

// A settings text typed by the user as a value of the type: numbers and dates by the module's
// formatting (a number that does not parse is 0, a date that does not parse stays text),
// booleans true exactly for "True" in any letter case.
automation::Variant TextToValue(TDataType type, const std::string& text);

class TSettingList {
 public:
  // A new ID is appended with Value and Default set to defaultValue. An existing ID gets Value,
  // Default, ReadOnly and Description anew and keeps its Name and ValueType.
  void AddSetting(const std::string& id, TDataType valueType, const automation::Variant& defaultValue, bool readOnly,
                  const std::string& name, const std::string& description);

  // The value's text is kept in secret storage from now on, and handed out through
  // GetSettingSecret; an unknown ID is ignored.
  void MarkSecret(std::string_view id);

  // Default or current value; EMPTY for an unknown ID. A secret setting's text comes as a plain
  // copy for the host, which the caller wipes when it is not the host's.
  automation::Variant GetSettingValue(std::string_view id, bool defaultValue) const;
  // The current value by the standard text conversion, in secret storage; empty for an unknown ID.
  SecretBytes GetSettingSecret(std::string_view id) const;
  // The current value by the standard conversions; a failed conversion raises. The text of a
  // secret setting is read through GetSettingSecret.
  bool GetSettingValueBool(std::string_view id) const;
  int32_t GetSettingValueInt(std::string_view id) const;
  automation::Currency GetSettingValueCurr(std::string_view id) const;
  double GetSettingValueDbl(std::string_view id) const;
  automation::Date GetSettingValueDate(std::string_view id) const;  // converted like a double
  std::string GetSettingValueStr(std::string_view id) const;
  bool GetSettingReadOnly(std::string_view id) const;

  // No type or read-only check; an unknown ID is ignored.
  void SetSettingValue(std::string_view id, const automation::Variant& value);
  void SetSettingValue(std::string_view id, const TSettingValue& value);
  void SetSettingText(std::string_view id, std::string_view text);
  void SetAllSettingsDefault();

  const std::vector<TSettingStruct>& Items() const { return items_; }
  const TSettingStruct* Find(std::string_view id) const;

 private:
  TSettingStruct* Find(std::string_view id);
  // Reads the current value through a temporary that is wiped afterwards.
  template <class Read>
  auto ReadValue(std::string_view id, Read read) const;

  std::vector<TSettingStruct> items_;
};

}  // namespace halcyra
