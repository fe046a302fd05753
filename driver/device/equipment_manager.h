#pragma once
// Late-bound calls to the host's equipment manager, the automation object handed over by
// "Init". The device identifier goes first; arguments the host may change are passed by
// reference to local copies, and only the value of "GetAppProperty" is read back.
#include <cstdint>
#include <string>

#include "platform/automation/com_ptr.h"
#include "platform/automation/variant.h"

namespace halcyra {

inline constexpr const char* kNoEquipmentManagerText = "Менеджер оборудования недоступен";

class TEquipmentManager {
 public:
  // Raises DriverError kNoEquipmentManagerText when `Manager` holds no object.
  TEquipmentManager(const automation::Variant& Manager, std::string DeviceID);

  // The value the host delivered, or empty text when it answered false.
  std::string GetAppProperty(const std::string& PropName);
  bool DataEvent(const std::string& Event, const std::string& Data, const automation::Variant& ExtData);
  bool ErrorEvent(const std::string& ErrorName, const std::string& Description, const automation::Variant& ExtData);
  bool TaskState(int32_t Percent, const std::string& Description);
  std::string InputDataDlg(const std::string& Caption, const std::string& DefaultData, const std::string& Description,
                           const std::string& Mask, bool Password, int32_t TimeOut);
  int32_t MessageDlg(const std::string& MsgText, int32_t MsgType, int32_t MsgButtons, int32_t MsgTimeout);
  bool WriteLog(const std::string& Name, const std::string& Text, int32_t EventType);

 private:
  automation::Variant Call(const char* Method, std::vector<automation::Variant> Args);

  // Held for the whole call: the host may re-enter the driver and "Close" it meanwhile.
  automation::DispatchPtr manager_;
  std::string deviceID_;
};

}  // namespace halcyra
