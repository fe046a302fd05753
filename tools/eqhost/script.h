#pragma once
// Calls on one driver object, one per line: the method name, then optionally one JSON value,
// its InData. For every call one JSON line: {"call": NAME, "ok": BOOLEAN, "out": OUTDATA}, with
// "error": TEXT added when the call itself failed (unknown name, exception, bad JSON), and
// "expected": SHAPE when the driver refused the InData's shape (1004). Errors of malformed
// InData name the shape the method takes.
//
//   Init              passes eqhost's equipment manager; out is the description
//   Open "ID"         the device identifier as a JSON string; out is the description
//   Close
//   SetSettings       without InData: the settings stored for the device, laid over the
//                     driver's own table (as a host hands them back); with InData as given.
//                     Either way the device's settings file is refreshed from "GetSettings"
//   ShowSettingsDlg   when confirmed, the settings file is refreshed from "GetSettings"
//   any other NAME    NAME(InData, OutData, TimeOut); out is OutData
//   @answer VALUE     queues the answer of the next dialog ("InputDataDlg" text, "MessageDlg"
//                     number); no output line
// Blank lines and lines starting with "#" are skipped.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/com_ptr.h"
#include "tools/eqhost/equipment_manager.h"
#include "tools/eqhost/json_variant.h"
#include "tools/eqhost/settings_store.h"

namespace eqhost {

class ScriptSession {
 public:
  ScriptSession(automation::DispatchPtr driver, automation::ComPtr<EquipmentManager> manager, SettingsStore store,
                std::ostream& out, int32_t timeOut);

  // nullopt for a skipped line or a directive; otherwise whether the call answered ok.
  std::optional<bool> RunLine(std::string_view line);
  // Every line of `in`; 0 when every call answered ok, 1 otherwise.
  int Run(std::istream& in);

  // The call's JSON line without printing it.
  Json Call(const std::string& name, const std::optional<Json>& inData);

  // The settings window of a device as a host opens it: Init, Open, the stored settings
  // through SetSettings, ShowSettingsDlg; one line per call. After OK the device's settings
  // file holds what "GetSettings" returns. 0 when confirmed, 1 otherwise.
  int ShowSettings(const std::string& deviceID);

 private:
  Json PublicCall(const std::string& name, const automation::Variant& inData, automation::Variant& outData);
  void SaveSettings();

  automation::DispatchPtr driver_;
  automation::ComPtr<EquipmentManager> manager_;
  SettingsStore store_;
  std::ostream& out_;
  int32_t timeOut_;
  std::string deviceID_;
};

}  // namespace eqhost
