#pragma once
// The device class of service terminals: eleven host methods that unpack InData into typed
// arguments, call one operation each and pack its outputs into OutData. Every operation
// answers 1003 until a concrete driver overrides it.
#include <array>
#include <cstdint>
#include <string>

#include "driver/device/base_device.h"
#include "driver/support/money.h"
#include "driver/terminal/agent_information.h"

namespace halcyra {

class TBaseServiceTerminal : public TBaseDevice {
 public:
  // Sets both how many texts SetIdentifyClientMethod reads and the index of the number after them,
  // so a change here alters what hosts must send.
  static constexpr size_t kIdentifyClientFields = 9;
  using TIdentifyClientFields = std::array<std::string, kIdentifyClientFields>;

  // An override has to call this version too, or the service methods are not registered for that
  // driver.
  void RegisterMethods() override;
  // Sets TypeName after the base has run; an override that calls this first can still refine the
  // other details.
  void FillDeviceInfo() override;

  // ---- operations: outputs are cleared and 1003 returned unless overridden ----
  virtual int32_t GetServiceCodes(int32_t TimeOut, automation::Variant& Codes, std::string& ResultDescription);
  virtual int32_t GetServiceParams(const std::string& ServiceCode, int32_t TimeOut, automation::Variant& Params,
                                   std::string& ResultDescription);
  virtual int32_t GetServiceGroups(int32_t TimeOut, automation::Variant& Groups, std::string& ResultDescription);
  virtual int32_t AuthorizeService(const std::string& ServiceCode, double Amount, TMoney Sum, TMoney SumAll,
                                   const automation::Variant& Params, int32_t TimeOut, automation::Variant& Result,
                                   std::string& ResultDescription);
  virtual int32_t GetAuthorizationStatus(const std::string& ServiceCode, const std::string& Session,
                                         const std::string& Reference, int32_t TimeOut, int32_t& Status,
                                         std::string& StatusText, std::string& ResultDescription);
  virtual int32_t Settlement(int32_t TimeOut, automation::Variant& Result, std::string& ResultDescription);
  virtual int32_t CancelServiceAuthorization(const std::string& Text1, const std::string& Text2, int32_t Number3,
                                             TMoney Amount4, TMoney Amount5, std::string& Result1, std::string& Result2,
                                             std::string& Result3, std::string& ResultDescription);
  virtual int32_t GetAgentInfo(TAgentInforamtion& Info, std::string& ResultDescription);
  virtual int32_t GetServiceComission(const std::string& ServiceCode, TMoney Amount, TMoney& Comission1,
                                      TMoney& Comission2, std::string& ResultDescription);
  virtual int32_t GetNeedIdentifyClient(const std::string& Text1, const std::string& Text2, bool& Need,
                                        std::string& ResultDescription);
  virtual int32_t SetIdentifyClient(const TIdentifyClientFields& Fields, double Number10,
                                    std::string& ResultDescription);

 private:
  using Variant = automation::Variant;

  int32_t GetServiceCodesMethod(Variant& InData, Variant& OutData, int32_t TimeOut, std::string& ResultDescription);
  int32_t GetServiceGroupsMethod(Variant& InData, Variant& OutData, int32_t TimeOut, std::string& ResultDescription);
  int32_t GetServiceParamsMethod(Variant& InData, Variant& OutData, int32_t TimeOut, std::string& ResultDescription);
  int32_t AuthorizeServiceMethod(Variant& InData, Variant& OutData, int32_t TimeOut, std::string& ResultDescription);
  int32_t GetAuthorizationStatusMethod(Variant& InData, Variant& OutData, int32_t TimeOut,
                                       std::string& ResultDescription);
  int32_t SettlementMethod(Variant& InData, Variant& OutData, int32_t TimeOut, std::string& ResultDescription);
  int32_t CancelServiceAuthorizationMethod(Variant& InData, Variant& OutData, int32_t TimeOut,
                                           std::string& ResultDescription);
  int32_t GetAgentInfoMethod(Variant& InData, Variant& OutData, int32_t TimeOut, std::string& ResultDescription);
  int32_t GetServiceComissionMethod(Variant& InData, Variant& OutData, int32_t TimeOut, std::string& ResultDescription);
  int32_t GetNeedIdentifyClientMethod(Variant& InData, Variant& OutData, int32_t TimeOut,
                                      std::string& ResultDescription);
  int32_t SetIdentifyClientMethod(Variant& InData, Variant& OutData, int32_t TimeOut, std::string& ResultDescription);
};

}  // namespace halcyra
