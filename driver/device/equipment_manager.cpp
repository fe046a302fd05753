/*
 * Turns typed C++ calls into late-bound method calls on the host's manager object. The constructor
 * extracts the object from a variant and refuses to build without one, so the methods need no null
 * check. Each public method packs its arguments in the order the host expects, passes them through
 * Call by method name, and converts the returned variant to its own result type.
 */
#include "driver/device/equipment_manager.h"

#include "driver/host/driver_error.h"
#include "platform/automation/late_call.h"

namespace halcyra {

using automation::Variant;

namespace {

// A variant that is no object and one that holds a null object end the same way, in a DriverError,
// so the result can be dereferenced.
automation::DispatchPtr ManagerObject(const Variant& manager) {
  automation::DispatchPtr object = manager.IsObject() ? manager.ToObject() : nullptr;
  if (!object) throw DriverError(kNoEquipmentManagerText);
  return object;
}

}  // namespace

// The check runs in the initialiser list, so a failed one leaves no half-built manager behind.
TEquipmentManager::TEquipmentManager(const Variant& Manager, std::string DeviceID)
    : manager_(ManagerObject(Manager)), deviceID_(std::move(DeviceID)) {}

Variant TEquipmentManager::Call(const char* Method, std::vector<Variant> Args) {
  return automation::CallMethod(*manager_, Method, std::move(Args));
}

std::string TEquipmentManager::GetAppProperty(const std::string& PropName) {
  // All three arguments go by reference, so the stored identifier and the caller's const name are
  // copied first; whatever the host writes to the copies cannot alter deviceID_.
  std::string deviceID = deviceID_;
  std::string name = PropName;
  std::string value;
  // The call is a statement of its own because value is filled during it and may be read only
  // afterwards. Text written along with a false answer is dropped.
  const bool delivered =
      Call("GetAppProperty", {Variant::ByRef(deviceID), Variant::ByRef(name), Variant::ByRef(value)}).ToBool();
  return delivered ? value : std::string();
}

bool TEquipmentManager::DataEvent(const std::string& Event, const std::string& Data, const Variant& ExtData) {
  // ByRef needs a variable the host may write to, and ExtData is const; the copy lives until the
  // call returns.
  Variant extData = ExtData;
  return Call("DataEvent", {deviceID_, Event, Data, Variant::ByRef(extData)}).ToBool();
}

bool TEquipmentManager::ErrorEvent(const std::string& ErrorName, const std::string& Description,
                                   const Variant& ExtData) {
  Variant extData = ExtData;
  return Call("ErrorEvent", {deviceID_, ErrorName, Description, Variant::ByRef(extData)}).ToBool();
}

bool TEquipmentManager::TaskState(int32_t Percent, const std::string& Description) {
  int32_t percent = Percent;
  return Call("TaskState", {deviceID_, Variant::ByRef(percent), Description}).ToBool();
}

std::string TEquipmentManager::InputDataDlg(const std::string& Caption, const std::string& DefaultData,
                                            const std::string& Description, const std::string& Mask, bool Password,
                                            int32_t TimeOut) {
  // The host gets a reference to this local, so a timeout it changes is not reported to the
  // caller.
  int32_t timeOut = TimeOut;
  return Call("InputDataDlg", {deviceID_, Caption, DefaultData, Description, Mask, Password, Variant::ByRef(timeOut)})
      .ToText();
}

int32_t TEquipmentManager::MessageDlg(const std::string& MsgText, int32_t MsgType, int32_t MsgButtons,
                                      int32_t MsgTimeout) {
  int32_t type = MsgType;
  int32_t buttons = MsgButtons;
  int32_t timeOut = MsgTimeout;
  return Call("MessageDlg",
              {deviceID_, MsgText, Variant::ByRef(type), Variant::ByRef(buttons), Variant::ByRef(timeOut)})
      .ToInt32();
}

bool TEquipmentManager::WriteLog(const std::string& Name, const std::string& Text, int32_t EventType) {
  int32_t eventType = EventType;
  return Call("WriteLog", {deviceID_, Name, Text, Variant::ByRef(eventType)}).ToBool();
}

}  // namespace halcyra
