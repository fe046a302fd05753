// What a service terminal answers for an operation its driver does not implement.
#include "driver/host/result_codes/result_codes.h"
#include "driver/terminal/base_service_terminal.h"

namespace halcyra {

using automation::Currency;
using automation::Variant;

// Outputs are cleared before the refusal, so a caller that reuses its variables cannot take an
// earlier answer for this one. The text stays empty, and the return code alone carries the
// refusal; the other operations below follow the same pattern.
int32_t TBaseServiceTerminal::GetServiceCodes(int32_t, Variant& Codes, std::string& ResultDescription) {
  Codes = Variant();
  ResultDescription.clear();
  return kResultNotSupported;
}

int32_t TBaseServiceTerminal::GetServiceParams(const std::string&, int32_t, Variant& Params,
                                               std::string& ResultDescription) {
  // An unassigned value, not an empty array, so the caller has to check the return code before
  // indexing it.
  Params = Variant();
  ResultDescription.clear();
  return kResultNotSupported;
}

int32_t TBaseServiceTerminal::GetServiceGroups(int32_t, Variant& Groups, std::string& ResultDescription) {
  Groups = Variant();
  ResultDescription.clear();
  return kResultNotSupported;
}

int32_t TBaseServiceTerminal::AuthorizeService(const std::string&, double, TMoney, TMoney, const Variant&, int32_t,
                                               Variant& Result, std::string& ResultDescription) {
  Result = Variant();
  ResultDescription.clear();
  return kResultNotSupported;
}

int32_t TBaseServiceTerminal::GetAuthorizationStatus(const std::string&, const std::string&, const std::string&,
                                                     int32_t, int32_t& Status, std::string& StatusText,
                                                     std::string& ResultDescription) {
  // TDriver's override reports 0 for a real gateway state as well, so Status means something only
  // together with kResultOk.
  Status = 0;
  StatusText.clear();
  ResultDescription.clear();
  return kResultNotSupported;
}

// TDriver does not override this operation, so a host of the gateway driver gets this refusal.
int32_t TBaseServiceTerminal::Settlement(int32_t, Variant& Result, std::string& ResultDescription) {
  Result = Variant();
  ResultDescription.clear();
  return kResultNotSupported;
}

int32_t TBaseServiceTerminal::CancelServiceAuthorization(const std::string&, const std::string&, int32_t, TMoney,
                                                         TMoney, std::string& Result1, std::string& Result2,
                                                         std::string& Result3, std::string& ResultDescription) {
  Result1.clear();
  Result2.clear();
  Result3.clear();
  ResultDescription.clear();
  return kResultNotSupported;
}

int32_t TBaseServiceTerminal::GetAgentInfo(TAgentInforamtion& Info, std::string& ResultDescription) {
  // Assigning a fresh record resets the whole structure, including fields added to it later.
  Info = TAgentInforamtion{};
  ResultDescription.clear();
  return kResultNotSupported;
}

int32_t TBaseServiceTerminal::GetServiceComission(const std::string&, TMoney, TMoney& Comission1, TMoney& Comission2,
                                                  std::string& ResultDescription) {
  Comission1 = TMoney{};
  Comission2 = TMoney{};
  ResultDescription.clear();
  return kResultNotSupported;
}

int32_t TBaseServiceTerminal::GetNeedIdentifyClient(const std::string&, const std::string&, bool& Need,
                                                    std::string& ResultDescription) {
  // False here does not mean that identification is unnecessary; the return code says that the
  // question was not answered.
  Need = false;
  ResultDescription.clear();
  return kResultNotSupported;
}

int32_t TBaseServiceTerminal::SetIdentifyClient(const TIdentifyClientFields&, double, std::string& ResultDescription) {
  // The client fields are ignored and nothing is kept from them.
  ResultDescription.clear();
  return kResultNotSupported;
}

}  // namespace halcyra
